-- caption: Index DDL
-- qType: 3
-- oType: Index,DML Trigger
-- templType: DEFINITION
$DDL$
