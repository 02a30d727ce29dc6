-- caption: Indexes
-- qType: 1
-- oType: Schema
-- pathNameCnt: 1
-- loadedObj: Index
SELECT tbl_name, name, 'Index', sql || ';' AS "DDL", '48' AS "SyncConfig__HIDDEN__DC"
  FROM $SCHEMA_NAME$.sqlite_master
 WHERE type = 'index' AND sql IS NOT NULL
 ORDER BY tbl_name, name
