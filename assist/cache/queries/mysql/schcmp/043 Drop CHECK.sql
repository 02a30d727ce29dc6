-- caption: Drop CHECK
-- qType: 3
-- oType: Check Constraint
-- templType: DROP
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ DROP CONSTRAINT IF EXISTS $NAME$;
