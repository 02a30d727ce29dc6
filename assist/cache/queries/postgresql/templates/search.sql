-- The views and routines whose code names the old name (a column, a parameter, a schema), a
-- row "schema<TAB>name" each, for the dependencies wizard to read and scan.
SELECT n.nspname, c.relname
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.relkind IN ('v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
   AND strpos(lower(pg_get_viewdef(c.oid)), lower(:REFACTORING_OLD_NAME)) > 0
UNION
SELECT n.nspname, p.proname
  FROM pg_proc p
  JOIN pg_namespace n ON n.oid = p.pronamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')
   AND strpos(lower(p.prosrc), lower(:REFACTORING_OLD_NAME)) > 0
