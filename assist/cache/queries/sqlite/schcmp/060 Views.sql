-- caption: Views
-- qType: 1
-- oType: Schema
-- loadedObj: View
SELECT name, 'View', sql || ';' AS "DDL" FROM $SCHEMA_NAME$.sqlite_master WHERE type = 'view' ORDER BY name
