-- caption: Alter INDEX
-- qType: 3
-- oType: Index
-- templType: ALTER
DROP INDEX IF EXISTS $SCHEMA_NAME.TRG$.$NAME$;
$DDL$
