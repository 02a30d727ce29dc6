-- caption: Owned sequences
-- qType: 1
-- pathNameCnt: 2
-- hasValue: 1
-- loadedObj: Owned Sequence
SELECT n.nspname, c.relname, s.relname, 'Owned Sequence', a.attname AS value,
       pg_catalog.quote_ident(sn.nspname) || '.' || pg_catalog.quote_ident(s.relname) AS "Sequence__HIDDEN__DC__NR",
       pg_catalog.quote_ident(a.attname) AS "Column__HIDDEN__DC",
       '16' AS "SyncConfig__HIDDEN__DC"
  FROM pg_catalog.pg_depend d
  JOIN pg_catalog.pg_class s ON s.oid = d.objid AND s.relkind = 'S'
  JOIN pg_catalog.pg_namespace sn ON sn.oid = s.relnamespace
  JOIN pg_catalog.pg_class c ON c.oid = d.refobjid
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = d.refobjsubid
 WHERE d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass
   AND d.deptype = 'a' AND c.relkind = 'r'
   AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname) AND c.relname = COALESCE($OBJECT_NAME.STRING;NULL$, c.relname)
   AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
 ORDER BY 1, 2, 3
