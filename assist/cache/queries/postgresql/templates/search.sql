-- The views and routines whose code names the old name (a column, a parameter, a schema), a
-- row "schema<TAB>name" each, for the dependencies wizard to read and scan.
-- A view is matched on its stored rule, never on pg_get_viewdef: decompiling looks up every
-- relation the view reads in the catalogue as it is now, so a view that another session drops
-- while this query runs fails the whole query ("could not open relation with OID"). The rule's
-- node tree holds the column names of what it reads, its own columns and named arguments; a
-- schema name it does not hold is found through the view's dependencies.
SELECT n.nspname, c.relname
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_rewrite r ON r.ev_class = c.oid AND r.rulename = '_RETURN'
 WHERE c.relkind IN ('v', 'm') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
   AND (strpos(lower(r.ev_action::text), lower(:REFACTORING_OLD_NAME)) > 0
        OR EXISTS (SELECT 1
                     FROM pg_depend d
                     LEFT JOIN pg_class rc ON d.refclassid = 'pg_class'::regclass AND rc.oid = d.refobjid
                     LEFT JOIN pg_proc rp ON d.refclassid = 'pg_proc'::regclass AND rp.oid = d.refobjid
                     JOIN pg_namespace rn ON rn.oid = coalesce(rc.relnamespace, rp.pronamespace)
                    WHERE d.classid = 'pg_rewrite'::regclass AND d.objid = r.oid
                      AND rn.nspname = :REFACTORING_OLD_NAME))
UNION
SELECT n.nspname, p.proname
  FROM pg_proc p
  JOIN pg_namespace n ON n.oid = p.pronamespace
 WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')
   AND strpos(lower(p.prosrc), lower(:REFACTORING_OLD_NAME)) > 0
