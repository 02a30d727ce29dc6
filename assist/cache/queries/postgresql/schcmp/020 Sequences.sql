-- caption: Sequences
-- qType: 1
-- pathNameCnt: 1
-- loadedObj: Sequence
SELECT n.nspname, c.relname, 'Sequence',
       pg_catalog.format_type(s.seqtypid, NULL) AS "Data type", s.seqstart::text AS "Start",
       s.seqincrement::text AS "Increment", s.seqmin::text AS "Min value", s.seqmax::text AS "Max value",
       s.seqcache::text AS "Cache", CASE WHEN s.seqcycle THEN 'CYCLE' ELSE 'NO CYCLE' END AS "Cycle"
  FROM pg_catalog.pg_class c
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_catalog.pg_sequence s ON s.seqrelid = c.oid
 WHERE c.relkind = 'S' AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname)
   AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
   AND NOT EXISTS (SELECT 1 FROM pg_catalog.pg_depend d
                    WHERE d.classid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.objid = c.oid
                      AND d.deptype IN ('e', 'i'))
 ORDER BY 1, 2
