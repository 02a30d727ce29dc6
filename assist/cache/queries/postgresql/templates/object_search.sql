-- The views, routines and triggers whose code names the object (a row "schema<TAB>name" each),
-- for the dependencies wizard to read and scan; a trigger also when it fires on the table.
-- A view is found through its rule's dependencies on a relation or routine of that name, never
-- by decompiling it: pg_get_viewdef looks up what the view reads in the catalogue as it is now,
-- so a view that another session drops while this query runs fails the whole query.
SELECT n.nspname, c.relname
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_rewrite r ON r.ev_class = c.oid AND r.rulename = '_RETURN'
 WHERE c.relkind IN ('v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
   AND EXISTS (SELECT 1
                 FROM pg_depend d
                 LEFT JOIN pg_class rc ON d.refclassid = 'pg_class'::regclass AND rc.oid = d.refobjid
                 LEFT JOIN pg_proc rp ON d.refclassid = 'pg_proc'::regclass AND rp.oid = d.refobjid
                WHERE d.classid = 'pg_rewrite'::regclass AND d.objid = r.oid AND d.refobjid <> c.oid
                  AND coalesce(rc.relname, rp.proname) = :REFACTORING_OBJECT)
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
