-- caption: Triggers
-- qType: 1
-- oType: Schema
-- pathNameCnt: 1
-- loadedObj: DML Trigger
SELECT tbl_name, name, 'DML Trigger', sql || ';' AS "DDL", '48' AS "SyncConfig__HIDDEN__DC"
  FROM $SCHEMA_NAME$.sqlite_master
 WHERE type = 'trigger'
 ORDER BY tbl_name, name
