-- caption: Drop TRIGGER
-- qType: 3
-- oType: DML Trigger
-- templType: DROP
DROP TRIGGER IF EXISTS $NAME$ ON $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$;
