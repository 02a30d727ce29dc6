-- caption: Constraints
-- qType: 1
-- pathNameCnt: 2
-- hasValue: 1
-- linkByVal: 2
-- loadedObj: Primary Key,Unique Key,Check Constraint,Foreign Key
SELECT n.nspname, c.relname, k.conname,
       CASE k.contype WHEN 'p' THEN 'Primary Key' WHEN 'u' THEN 'Unique Key' WHEN 'f' THEN 'Foreign Key'
                      ELSE 'Check Constraint' END,
       CASE WHEN pg_catalog.set_config('search_path', pg_catalog.quote_ident(n.nspname), true) IS NOT NULL
            THEN pg_catalog.pg_get_constraintdef(k.oid) END AS value,
       CASE WHEN pg_catalog.set_config('search_path', '', true) IS NOT NULL
            THEN pg_catalog.pg_get_constraintdef(k.oid) END AS "Full definition__HIDDEN__DC__NR",
       CASE WHEN k.contype = 'f'
            THEN '"' || pg_catalog.replace(rn.nspname, '"', '""') || '"."' || pg_catalog.replace(r.relname, '"', '""') || '"'
       END AS "Refer table__HIDDEN__DC",
       CASE WHEN k.contype = 'f' THEN '16' END AS "SyncConfig__HIDDEN__DC"
  FROM pg_catalog.pg_constraint k
  JOIN pg_catalog.pg_class c ON c.oid = k.conrelid
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  LEFT JOIN pg_catalog.pg_class r ON r.oid = k.confrelid
  LEFT JOIN pg_catalog.pg_namespace rn ON rn.oid = r.relnamespace
 WHERE k.contype IN ('p', 'u', 'c', 'f') AND c.relkind = 'r' AND NOT c.relispartition
   AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname) AND c.relname = COALESCE($OBJECT_NAME.STRING;NULL$, c.relname)
   AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
 ORDER BY 1, 2, k.contype DESC, 3
