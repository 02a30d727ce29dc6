-- The statement that made a table, view, index or trigger. Objects of the temp schema come
-- from sqlite_temp_master through the built-in method.
SELECT sql FROM $SCHEMA_NAME$.sqlite_master WHERE name = '$OBJECT_NAME$'
