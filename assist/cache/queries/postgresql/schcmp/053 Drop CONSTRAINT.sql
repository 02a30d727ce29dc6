-- caption: Drop CONSTRAINT
-- qType: 3
-- oType: Primary Key,Unique Key,Check Constraint,Foreign Key
-- templType: DROP
ALTER TABLE IF EXISTS $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ DROP CONSTRAINT IF EXISTS $NAME$;
