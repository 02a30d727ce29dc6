-- Schemas, columns and joins come from PRAGMA statements, the temp schema from sqlite_temp_master.
SELECT name, upper(substr(type, 1, 2)) FROM $SCHEMA_NAME$.sqlite_master
 WHERE type IN ('table', 'view', 'trigger') AND name NOT LIKE 'sqlite\_%' ESCAPE '\'
