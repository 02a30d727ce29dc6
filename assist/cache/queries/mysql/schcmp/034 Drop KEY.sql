-- caption: Drop KEY
-- qType: 3
-- oType: Unique Key,Index
-- templType: DROP
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ DROP KEY IF EXISTS $NAME$;
