-- caption: Drop FUNCTION
-- qType: 3
-- oType: Function
-- templType: DROP
DROP FUNCTION IF EXISTS $SCHEMA_NAME.TRG$.$Signature$;
