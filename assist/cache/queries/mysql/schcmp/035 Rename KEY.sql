-- caption: Rename KEY
-- qType: 3
-- oType: Unique Key,Index
-- templType: RENAME
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ RENAME INDEX $NAME.TRG$ TO $NAME$;
