-- caption: Drop SEQUENCE
-- qType: 3
-- oType: Sequence
-- templType: DROP
DROP SEQUENCE IF EXISTS $SCHEMA_NAME.TRG$.$NAME$;
