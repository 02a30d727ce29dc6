-- caption: Alter VIEW
-- qType: 3
-- oType: View
-- templType: ALTER
DROP VIEW IF EXISTS $SCHEMA_NAME.TRG$.$NAME$;
$DDL$
