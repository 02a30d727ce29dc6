-- caption: Drop INDEX
-- qType: 3
-- oType: Index
-- templType: DROP
DROP INDEX IF EXISTS $SCHEMA_NAME.TRG$.$NAME$;
