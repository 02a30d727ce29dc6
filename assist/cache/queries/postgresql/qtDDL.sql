-- The source of a routine, a view or a materialized view by its id; tables and sequences come
-- from pg_dump (their triggers with them).
SELECT pg_catalog.pg_get_functiondef(p.oid)
  FROM pg_catalog.pg_proc p
 WHERE p.oid = :OBJECT_ID
UNION ALL
SELECT CASE c.relkind WHEN 'm' THEN 'CREATE MATERIALIZED VIEW ' ELSE 'CREATE OR REPLACE VIEW ' END
       || pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(c.relname) || E' AS\n'
       || pg_catalog.pg_get_viewdef(c.oid, true)
  FROM pg_catalog.pg_class c
  JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
 WHERE c.oid = :OBJECT_ID AND c.relkind IN ('v', 'm')
