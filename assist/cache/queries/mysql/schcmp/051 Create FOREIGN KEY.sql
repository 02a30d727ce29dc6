-- caption: Create FOREIGN KEY
-- qType: 3
-- oType: Foreign Key
-- templType: CREATE
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ ADD CONSTRAINT $NAME$ $Full definition$;
