-- caption: Create CONSTRAINT
-- qType: 3
-- oType: Primary Key,Unique Key,Check Constraint,Foreign Key
-- templType: CREATE
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ ADD CONSTRAINT $NAME$ $Full definition$;
