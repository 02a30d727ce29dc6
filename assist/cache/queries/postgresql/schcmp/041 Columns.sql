-- caption: Columns
-- qType: 1
-- pathNameCnt: 2
-- loadedObj: Column
SELECT n.nspname, c.relname, a.attname, 'Column',
       CASE WHEN pg_catalog.set_config('search_path', '', true) IS NOT NULL
            THEN pg_catalog.format_type(a.atttypid, a.atttypmod) END AS "Type",
       CASE WHEN a.attnotnull THEN 'NOT NULL' ELSE 'NULL' END AS "Nullable",
       CASE WHEN pg_catalog.set_config('search_path', '', true) IS NOT NULL
            THEN COALESCE(pg_catalog.pg_get_expr(d.adbin, d.adrelid), '') END AS "Default__NR",
       CASE WHEN a.attcollation <> t.typcollation
            THEN pg_catalog.quote_ident(cn.nspname) || '.' || pg_catalog.quote_ident(co.collname) ELSE '' END AS "Collation"
  FROM pg_catalog.pg_attribute a
  JOIN pg_catalog.pg_class c ON c.oid = a.attrelid
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_catalog.pg_type t ON t.oid = a.atttypid
  LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
  LEFT JOIN pg_catalog.pg_collation co ON co.oid = a.attcollation
  LEFT JOIN pg_catalog.pg_namespace cn ON cn.oid = co.collnamespace
 WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind = 'r' AND NOT c.relispartition
   AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname) AND c.relname = COALESCE($OBJECT_NAME.STRING;NULL$, c.relname)
   AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
 ORDER BY n.nspname, c.relname, a.attnum
