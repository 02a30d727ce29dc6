-- caption: Alter TRIGGER
-- qType: 3
-- oType: DML Trigger
-- templType: ALTER
DROP TRIGGER IF EXISTS $SCHEMA_NAME.TRG$.$NAME$;
$DDL$
