-- caption: Create CHECK
-- qType: 3
-- oType: Check Constraint
-- templType: CREATE
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ ADD CONSTRAINT $NAME$ CHECK ($VALUE$);
