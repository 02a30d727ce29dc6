-- caption: Rebuild TABLE
-- qType: 3
-- oType: Table
-- templType: ALTER
CREATE TEMP TABLE "qv_rebuild" AS SELECT * FROM $SCHEMA_NAME.TRG$.$NAME$;
DROP TABLE $SCHEMA_NAME.TRG$.$NAME$;
$DDL$
INSERT INTO $SCHEMA_NAME.TRG$.$NAME$ ($, |Column.target_old=Column name$)
SELECT $, |Column.target_old=Column name$ FROM temp."qv_rebuild";
DROP TABLE temp."qv_rebuild";
$\n|Index.target_old=Index DDL,DML Trigger.target_old=Index DDL$
