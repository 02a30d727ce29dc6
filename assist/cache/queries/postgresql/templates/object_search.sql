-- The views, routines and triggers whose code names the object (a row "schema<TAB>name" each),
-- for the dependencies wizard to read and scan; a trigger also when it fires on the table.
SELECT n.nspname, c.relname
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind IN ('v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
   AND strpos(lower(pg_get_viewdef(c.oid)), lower(:REFACTORING_OBJECT)) > 0
UNION
SELECT n.nspname, p.proname
  FROM pg_proc p
  JOIN pg_namespace n ON n.oid = p.pronamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')
   AND strpos(lower(p.prosrc), lower(:REFACTORING_OBJECT)) > 0
UNION
SELECT n.nspname, t.tgname
  FROM pg_trigger t
  JOIN pg_class c ON c.oid = t.tgrelid
  JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE NOT t.tgisinternal AND c.relname = :REFACTORING_OBJECT
