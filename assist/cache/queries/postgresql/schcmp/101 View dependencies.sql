-- caption: View dependencies
-- qType: 1
-- pathNameCnt: 2
-- hidden: 1
-- noCompare: 1
-- loadedObj: Depend
SELECT DISTINCT n.nspname, v.relname,
       '"' || pg_catalog.replace(rn.nspname, '"', '""') || '"."'
       || pg_catalog.replace(COALESCE(r.relname, p.proname || '(' || pg_catalog.pg_get_function_identity_arguments(p.oid) || ')'), '"', '""')
       || '"',
       'Depend'
  FROM pg_catalog.pg_class v
  JOIN pg_catalog.pg_namespace n ON n.oid = v.relnamespace
  JOIN pg_catalog.pg_rewrite w ON w.ev_class = v.oid
  JOIN pg_catalog.pg_depend d ON d.classid = 'pg_catalog.pg_rewrite'::pg_catalog.regclass AND d.objid = w.oid
  LEFT JOIN pg_catalog.pg_class r ON d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass AND r.oid = d.refobjid
  LEFT JOIN pg_catalog.pg_proc p ON d.refclassid = 'pg_catalog.pg_proc'::pg_catalog.regclass AND p.oid = d.refobjid
  JOIN pg_catalog.pg_namespace rn ON rn.oid = COALESCE(r.relnamespace, p.pronamespace)
 WHERE v.relkind = 'v' AND COALESCE(r.oid, p.oid) IS NOT NULL AND COALESCE(r.oid, 0) <> v.oid
   AND rn.nspname !~ '^pg_' AND rn.nspname <> 'information_schema'
   AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname)
   AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
 ORDER BY 1, 2, 3
