-- caption: Drop VIEW
-- qType: 3
-- oType: View
-- templType: DROP
DROP VIEW IF EXISTS $SCHEMA_NAME.TRG$.$NAME$;
