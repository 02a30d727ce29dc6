-- caption: Drop TRIGGER
-- qType: 3
-- oType: DML Trigger
-- templType: DROP
DROP TRIGGER IF EXISTS $SCHEMA_NAME.TRG$.$NAME$;
