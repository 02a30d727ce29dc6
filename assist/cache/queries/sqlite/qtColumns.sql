SELECT name, type, CASE WHEN "notnull" = 1 THEN 'N' ELSE 'Y' END || CASE WHEN pk > 0 THEN 'P' ELSE ' ' END
  FROM pragma_table_info('$OBJECT_NAME$', '$SCHEMA_NAME$')
