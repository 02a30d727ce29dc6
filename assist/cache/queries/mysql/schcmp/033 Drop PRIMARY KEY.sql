-- caption: Drop PRIMARY KEY
-- qType: 3
-- oType: Primary Key
-- templType: DROP
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ DROP PRIMARY KEY;
