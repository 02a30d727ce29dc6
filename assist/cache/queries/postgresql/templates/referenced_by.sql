-- What uses the object, every level in one result: the dependencies of the references template
-- read the other way; the "referenced" columns name the objects that use the one before them,
-- and "referenced_columns" the columns of it they use.
WITH RECURSIVE obj (oid, sch, name, code) AS (
  SELECT c.oid, n.nspname, c.relname,
         CASE c.relkind WHEN 'v' THEN 'VI' WHEN 'm' THEN 'MA' WHEN 'S' THEN 'SQ' ELSE 'TA' END
    FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
   WHERE c.relkind IN ('r', 'p', 'f', 'v', 'm', 'S')
     AND n.nspname NOT IN ('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\_toast%'
  UNION ALL
  SELECT p.oid, n.nspname, p.proname, CASE WHEN p.prokind = 'p' THEN 'P ' WHEN p.proretset THEN 'TF' ELSE 'FN' END
    FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
   WHERE p.prokind IN ('f', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema')
), dep (src, ref, ssch, sname, scode, rsch, rname, rcode, cols) AS (  -- names carried: no join at the end
  SELECT e.src, e.ref, os.sch, os.name, os.code, orf.sch, orf.name, orf.code,
         string_agg(a.attname, ', ' ORDER BY a.attnum)
    FROM (SELECT CASE d.classid WHEN 'pg_rewrite'::regclass THEN r.ev_class
                                WHEN 'pg_trigger'::regclass THEN t.tgrelid
                                WHEN 'pg_constraint'::regclass THEN k.conrelid
                                WHEN 'pg_attrdef'::regclass THEN f.adrelid
                                ELSE d.objid END AS src,
                 d.refobjid AS ref, d.refobjsubid AS col
            FROM pg_depend d
            LEFT JOIN pg_rewrite r ON d.classid = 'pg_rewrite'::regclass AND r.oid = d.objid
            LEFT JOIN pg_trigger t ON d.classid = 'pg_trigger'::regclass AND t.oid = d.objid
            LEFT JOIN pg_constraint k ON d.classid = 'pg_constraint'::regclass AND k.oid = d.objid
            LEFT JOIN pg_attrdef f ON d.classid = 'pg_attrdef'::regclass AND f.oid = d.objid
           WHERE d.deptype = 'n' AND d.refclassid IN ('pg_class'::regclass, 'pg_proc'::regclass)
             AND d.classid IN ('pg_rewrite'::regclass, 'pg_trigger'::regclass, 'pg_constraint'::regclass,
                               'pg_attrdef'::regclass, 'pg_class'::regclass, 'pg_proc'::regclass)) e
    JOIN obj os ON os.oid = e.src JOIN obj orf ON orf.oid = e.ref
    LEFT JOIN pg_attribute a ON e.col > 0 AND a.attrelid = e.ref AND a.attnum = e.col
   WHERE e.src <> e.ref
   GROUP BY e.src, e.ref, os.sch, os.name, os.code, orf.sch, orf.name, orf.code
), amb (sch, name) AS (  -- the names more than one object has (functions' overloads)
  SELECT sch, name FROM obj GROUP BY sch, name HAVING count(*) > 1
), walk (level, src, ref, cols, path, fsch, fname, tsch, tname, tcode) AS (
  SELECT 1, d.ref, d.src, d.cols, ARRAY[d.ref, d.src], d.rsch, d.rname, d.ssch, d.sname, d.scode
    FROM dep d
   WHERE d.rsch = :REFACTORING_SCHEMA AND d.rname = :REFACTORING_OBJECT
  UNION ALL
  SELECT w.level + 1, d.ref, d.src, d.cols, w.path || d.src, d.rsch, d.rname, d.ssch, d.sname, d.scode
    FROM walk w JOIN dep d ON d.ref = w.ref
   WHERE w.level < 32 AND NOT w.ref = ANY (w.path[1:cardinality(w.path) - 1])
)
SELECT w.level, current_database() AS referencing_database, w.fsch AS referencing_schema,
       w.fname AS referencing_object_name, '' AS referenced_server, current_database() AS referenced_database,
       w.tsch AS referenced_schema, w.tname AS referenced_object_name, w.tcode AS referenced_object_type,
       '' AS status,
       CASE WHEN a.name IS NULL THEN '' ELSE 'Y' END AS is_ambiguous,
       w.ref AS referenced_object_id, w.cols AS referenced_columns
  FROM walk w LEFT JOIN amb a ON a.sch = w.tsch AND a.name = w.tname
 ORDER BY w.level, w.fsch, w.fname, w.tsch, w.tname
