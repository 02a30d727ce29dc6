-- caption: Drop COLUMN
-- qType: 3
-- oType: Column
-- templType: DROP
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ DROP COLUMN $NAME$;
