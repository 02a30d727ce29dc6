-- caption: Trigger statement
-- qType: 3
-- oType: Trigger Text
-- templType: DEFINITION
SET @qv_sql_mode = @@SESSION.sql_mode;
SET SESSION sql_mode = $sql_mode.STRING$;
$VALUE$;
SET SESSION sql_mode = @qv_sql_mode;
