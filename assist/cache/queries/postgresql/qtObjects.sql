-- Servers before 11 have no prokind: procedures did not exist, aggregates are left out.
SELECT c.relname,
       CASE c.relkind WHEN 'v' THEN 'VI' WHEN 'm' THEN 'MA' WHEN 'S' THEN 'SQ' ELSE 'TA' END, c.oid
  FROM pg_class c
 WHERE c.relnamespace = :SCHEMA_ID AND c.relkind IN ('r', 'p', 'f', 'v', 'm', 'S')
UNION ALL
SELECT p.proname, CASE WHEN p.proretset THEN 'TF' ELSE 'FN' END, p.oid
  FROM pg_proc p
 WHERE p.pronamespace = :SCHEMA_ID AND NOT p.proisagg AND NOT p.proiswindow
UNION ALL
SELECT t.typname, 'TY', t.oid
  FROM pg_type t
 WHERE t.typnamespace = :SCHEMA_ID AND t.typtype IN ('c', 'e', 'd')
   AND (t.typrelid = 0 OR (SELECT r.relkind FROM pg_class r WHERE r.oid = t.typrelid) = 'c')
