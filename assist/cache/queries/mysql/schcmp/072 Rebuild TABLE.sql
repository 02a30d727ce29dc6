-- caption: Rebuild TABLE
-- qType: 3
-- oType: Table
-- templType: ALTER
SET FOREIGN_KEY_CHECKS = 0;
CREATE TEMPORARY TABLE $SCHEMA_NAME.TRG$.`qv_rebuild` AS SELECT * FROM $SCHEMA_NAME.TRG$.$NAME$;
DROP TABLE $SCHEMA_NAME.TRG$.$NAME$;
CREATE TABLE $SCHEMA_NAME.TRG$.$NAME$ (
  $,\n  |Column.target=Column definition,Primary Key.target=Key clause,Unique Key.target=Key clause,Index.target=Key clause,Check Constraint.target=Check clause$
) ENGINE=$Engine$ DEFAULT CHARSET=$Charset$ COLLATE=$Collation$$ COMMENT={Comment.STRING}$;
INSERT INTO $SCHEMA_NAME.TRG$.$NAME$ ($, |Column.target_old=Column name$)
SELECT $, |Column.target_old=Column name$ FROM $SCHEMA_NAME.TRG$.`qv_rebuild`;
DROP TEMPORARY TABLE $SCHEMA_NAME.TRG$.`qv_rebuild`;
$\n|Foreign Key.target_old=Create FOREIGN KEY,DML Trigger.target_old=Create TRIGGER$
SET FOREIGN_KEY_CHECKS = 1;
