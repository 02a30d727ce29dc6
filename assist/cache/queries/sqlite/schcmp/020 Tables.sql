-- caption: Tables
-- qType: 1
-- oType: Schema
-- loadedObj: Table
SELECT name, 'Table', sql || ';' AS "DDL", '48' AS "SyncConfig__HIDDEN__DC"
  FROM $SCHEMA_NAME$.sqlite_master
 WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\'
 ORDER BY name
