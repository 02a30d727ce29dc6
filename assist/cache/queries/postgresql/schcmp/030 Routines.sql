-- caption: Routines
-- qType: 1
-- pathNameCnt: 1
-- loadedObj: Function,Procedure
-- minVer: 11
SELECT n.nspname, p.proname || '(' || pg_catalog.pg_get_function_identity_arguments(p.oid) || ')',
       CASE p.prokind WHEN 'p' THEN 'Procedure' ELSE 'Function' END,
       pg_catalog.quote_ident(p.proname) || '(' || pg_catalog.pg_get_function_identity_arguments(p.oid) || ')'
           AS "Signature__HIDDEN__DC",
       CASE WHEN pg_catalog.set_config('search_path', '', true) IS NOT NULL
            THEN pg_catalog.pg_get_functiondef(p.oid) || ';' END AS "DDL"
  FROM pg_catalog.pg_proc p
  JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
 WHERE p.prokind IN ('f', 'p') AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname)
   AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                    WHERE d.classid = 'pg_catalog.pg_proc'::pg_catalog.regclass AND d.objid = p.oid AND d.deptype = 'e')
 ORDER BY 1, 2
