SELECT r.table_name, rc.column_name, fc.column_name, r.owner, 'F:' || f.constraint_name
  FROM all_constraints f
  JOIN all_constraints r ON r.owner = f.r_owner AND r.constraint_name = f.r_constraint_name
  JOIN all_cons_columns fc ON fc.owner = f.owner AND fc.constraint_name = f.constraint_name
  JOIN all_cons_columns rc ON rc.owner = r.owner AND rc.constraint_name = r.constraint_name AND rc.position = fc.position
 WHERE f.constraint_type = 'R' AND f.owner = :SCHEMA_NAME AND f.table_name = :OBJECT_NAME
UNION ALL
SELECT f.table_name, fc.column_name, rc.column_name, f.owner, 'P:' || f.constraint_name
  FROM all_constraints f
  JOIN all_constraints r ON r.owner = f.r_owner AND r.constraint_name = f.r_constraint_name
  JOIN all_cons_columns fc ON fc.owner = f.owner AND fc.constraint_name = f.constraint_name
  JOIN all_cons_columns rc ON rc.owner = r.owner AND rc.constraint_name = r.constraint_name AND rc.position = fc.position
 WHERE f.constraint_type = 'R' AND r.owner = :SCHEMA_NAME AND r.table_name = :OBJECT_NAME
 ORDER BY 1, 5
