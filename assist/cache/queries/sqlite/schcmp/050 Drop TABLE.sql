-- caption: Drop TABLE
-- qType: 3
-- oType: Table
-- templType: DROP
DROP TABLE IF EXISTS $SCHEMA_NAME.TRG$.$NAME$;
