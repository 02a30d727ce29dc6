-- caption: Trigger text
-- qType: 1
-- oType: DML Trigger
-- hidden: 1
-- nameColumn: Trigger=SQL Original Statement|sql_mode;
-- loadedObj: Trigger Text
SHOW CREATE TRIGGER $SCHEMA_NAME$.$NAME$
