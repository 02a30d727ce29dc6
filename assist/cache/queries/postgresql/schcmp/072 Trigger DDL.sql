-- caption: Trigger DDL
-- qType: 3
-- oType: DML Trigger
-- templType: DEFINITION
$DDL$
