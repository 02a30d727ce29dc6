-- caption: Key clause
-- qType: 3
-- oType: Primary Key,Unique Key,Index
-- templType: DEFINITION
$Clause$ $Columns$
