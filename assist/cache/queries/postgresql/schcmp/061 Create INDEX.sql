-- caption: Create INDEX
-- qType: 3
-- oType: Index
-- templType: CREATE
$Index DDL$;
