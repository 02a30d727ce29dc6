SELECT CASE WHEN p.parameter_id = 0 THEN '' ELSE p.name END, TYPE_NAME(p.user_type_id),
       CASE WHEN p.parameter_id = 0 THEN 'R' WHEN p.is_output = 1 THEN 'U' ELSE 'I' END
  FROM /*db.*/sys.parameters p
 WHERE p.object_id = :OBJECT_ID
 ORDER BY p.parameter_id
