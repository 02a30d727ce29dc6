-- caption: Triggers
-- qType: 1
-- pathNameCnt: 2
-- loadedObj: DML Trigger
SELECT n.nspname, c.relname, g.tgname, 'DML Trigger',
       CASE WHEN pg_catalog.set_config('search_path', '', true) IS NOT NULL
            THEN pg_catalog.pg_get_triggerdef(g.oid) || ';' END AS "DDL",
       '48' AS "SyncConfig__HIDDEN__DC"
  FROM pg_catalog.pg_trigger g
  JOIN pg_catalog.pg_class c ON c.oid = g.tgrelid
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
 WHERE NOT g.tgisinternal AND c.relkind = 'r' AND NOT c.relispartition
   AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname) AND c.relname = COALESCE($OBJECT_NAME.STRING;NULL$, c.relname)
   AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
 ORDER BY 1, 2, 3
