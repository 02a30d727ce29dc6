-- The information page of a table, view, materialized view or sequence, as one text: a
-- "*Kind*" header, name TAB value lines, and "*Columns*" with the commented columns (name TAB
-- comment). The object is bound by its id, never spliced into the text.
SELECT '*' || CASE c.relkind WHEN 'r' THEN 'Table' WHEN 'p' THEN 'Partitioned table' WHEN 'v' THEN 'View'
                WHEN 'm' THEN 'Materialized view' WHEN 'S' THEN 'Sequence' WHEN 'f' THEN 'Foreign table'
                ELSE 'Relation' END || '*' || E'\r\n'
       || 'Schema' || E'\t' || n.nspname || E'\r\n'
       || 'Owner' || E'\t' || pg_get_userbyid(c.relowner) || E'\r\n'
       || 'Rows (estimated)' || E'\t' || GREATEST(c.reltuples, 0)::bigint || E'\r\n'
       || 'Total size' || E'\t' || pg_size_pretty(pg_total_relation_size(c.oid)) || E'\r\n'
       || COALESCE('Tablespace' || E'\t' || (SELECT t.spcname FROM pg_tablespace t WHERE t.oid = c.reltablespace)
                   || E'\r\n', '')
       || COALESCE('Comment' || E'\t' || obj_description(c.oid, 'pg_class') || E'\r\n', '')
       || COALESCE((SELECT '*Columns*' || E'\r\n'
                           || string_agg(a.attname || E'\t' || d.description, E'\r\n' ORDER BY a.attnum)
                      FROM pg_attribute a
                      JOIN pg_description d ON d.objoid = a.attrelid AND d.classoid = 'pg_class'::regclass
                                           AND d.objsubid = a.attnum
                     WHERE a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped), '')
  FROM pg_class c
  JOIN pg_namespace n ON n.oid = c.relnamespace
 WHERE c.oid = :OBJECT_ID
