-- Extended objects of a schema that the name catalogue does not hold: name, kind, id, creation
-- and change time (none kept by the server), comment.
SELECT p.proname, 'AGGREGATE', p.oid, NULL, NULL, pg_catalog.obj_description(p.oid, 'pg_proc')
  FROM pg_catalog.pg_aggregate a JOIN pg_catalog.pg_proc p ON p.oid = a.aggfnoid
 WHERE p.pronamespace = :SCHEMA_ID
UNION ALL
SELECT c.collname, 'COLLATION', c.oid, NULL, NULL, pg_catalog.obj_description(c.oid, 'pg_collation')
  FROM pg_catalog.pg_collation c
 WHERE c.collnamespace = :SCHEMA_ID
UNION ALL
SELECT o.oprname, 'OPERATOR', o.oid, NULL, NULL, pg_catalog.obj_description(o.oid, 'pg_operator')
  FROM pg_catalog.pg_operator o
 WHERE o.oprnamespace = :SCHEMA_ID
UNION ALL
SELECT t.cfgname, 'TEXT SEARCH CONFIGURATION', t.oid, NULL, NULL, pg_catalog.obj_description(t.oid, 'pg_ts_config')
  FROM pg_catalog.pg_ts_config t
 WHERE t.cfgnamespace = :SCHEMA_ID
