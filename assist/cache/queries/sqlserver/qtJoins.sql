SELECT OBJECT_NAME(f.referenced_object_id, DB_ID('$DB_NAME$')), rc.name, pc.name, SCHEMA_NAME(r.schema_id), 'F:' + k.name
  FROM /*db.*/sys.foreign_keys k
  JOIN /*db.*/sys.foreign_key_columns f ON f.constraint_object_id = k.object_id
  JOIN /*db.*/sys.objects r ON r.object_id = f.referenced_object_id
  JOIN /*db.*/sys.columns rc ON rc.object_id = f.referenced_object_id AND rc.column_id = f.referenced_column_id
  JOIN /*db.*/sys.columns pc ON pc.object_id = f.parent_object_id AND pc.column_id = f.parent_column_id
 WHERE k.parent_object_id = :OBJECT_ID
UNION ALL
SELECT OBJECT_NAME(f.parent_object_id, DB_ID('$DB_NAME$')), pc.name, rc.name, SCHEMA_NAME(t.schema_id), 'P:' + k.name
  FROM /*db.*/sys.foreign_keys k
  JOIN /*db.*/sys.foreign_key_columns f ON f.constraint_object_id = k.object_id
  JOIN /*db.*/sys.objects t ON t.object_id = f.parent_object_id
  JOIN /*db.*/sys.columns rc ON rc.object_id = f.referenced_object_id AND rc.column_id = f.referenced_column_id
  JOIN /*db.*/sys.columns pc ON pc.object_id = f.parent_object_id AND pc.column_id = f.parent_column_id
 WHERE k.referenced_object_id = :OBJECT_ID
 ORDER BY 1, 5
