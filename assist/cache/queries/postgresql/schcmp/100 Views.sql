-- caption: Views
-- qType: 1
-- pathNameCnt: 1
-- loadedObj: View
SELECT n.nspname, c.relname, 'View',
       CASE WHEN pg_catalog.set_config('search_path', '', true) IS NOT NULL
            THEN 'CREATE OR REPLACE VIEW ' || pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(c.relname)
                 || ' AS' || E'\n' || pg_catalog.pg_get_viewdef(c.oid, true) END AS "DDL"
  FROM pg_catalog.pg_class c
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind = 'v' AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname)
   AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                    WHERE d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.objid = c.oid AND d.deptype = 'e')
 ORDER BY 1, 2
