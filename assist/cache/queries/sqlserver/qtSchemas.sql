SELECT name, 'SC', schema_id FROM /*db.*/sys.schemas
