-- caption: Column name
-- qType: 3
-- oType: Column
-- templType: NAME
$NAME$
