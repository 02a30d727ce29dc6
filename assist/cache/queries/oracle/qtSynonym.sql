SELECT s.table_name,
       DECODE(o.object_type, 'TABLE', 'TA', 'VIEW', 'VI', 'PACKAGE', 'PA', 'PROCEDURE', 'P ', 'FUNCTION', 'FN',
              'SEQUENCE', 'SQ', 'TYPE', 'TY', 'MATERIALIZED VIEW', 'MA', '??'),
       s.table_owner
  FROM all_synonyms s
  LEFT JOIN all_objects o ON o.owner = s.table_owner AND o.object_name = s.table_name AND o.subobject_name IS NULL
       AND o.object_type NOT IN ('PACKAGE BODY', 'TYPE BODY')
 WHERE s.owner = :SCHEMA_NAME AND s.synonym_name = :OBJECT_NAME
