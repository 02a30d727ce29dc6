-- caption: Create TRIGGER
-- qType: 3
-- oType: DML Trigger
-- templType: CREATE
$\n|Trigger Text=Trigger statement$
