-- caption: Indexes
-- qType: 1
-- pathNameCnt: 2
-- hasValue: 1
-- linkByVal: 2
-- loadedObj: Index
SELECT n.nspname, c.relname, i.relname, 'Index',
       CASE WHEN x.indisunique THEN 'UNIQUE ' ELSE '' END || am.amname || ' ('
       || (SELECT pg_catalog.string_agg(pg_catalog.pg_get_indexdef(x.indexrelid, k, true), ', ' ORDER BY k)
             FROM pg_catalog.generate_series(1, x.indnkeyatts) k) || ')'
       || COALESCE(' WHERE ' || pg_catalog.pg_get_expr(x.indpred, x.indrelid, true), '') AS value,
       CASE WHEN pg_catalog.set_config('search_path', '', true) IS NOT NULL
            THEN pg_catalog.pg_get_indexdef(x.indexrelid) END AS "Index DDL__HIDDEN__DC__NR",
       '16' AS "SyncConfig__HIDDEN__DC"
  FROM pg_catalog.pg_index x
  JOIN pg_catalog.pg_class i ON i.oid = x.indexrelid
  JOIN pg_catalog.pg_class c ON c.oid = x.indrelid
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_catalog.pg_am am ON am.oid = i.relam
 WHERE c.relkind = 'r' AND NOT c.relispartition
   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conindid = x.indexrelid AND k.contype IN ('p', 'u', 'x'))
   AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname) AND c.relname = COALESCE($OBJECT_NAME.STRING;NULL$, c.relname)
   AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
 ORDER BY 1, 2, 3
