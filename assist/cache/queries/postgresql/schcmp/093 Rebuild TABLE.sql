-- caption: Rebuild TABLE
-- qType: 3
-- oType: Table
-- templType: ALTER
$Rebuild drops.TRG$
$\n|Owned Sequence.target_old=Sequence disowned$
CREATE TEMPORARY TABLE qv_rebuild AS SELECT * FROM $SCHEMA_NAME.TRG$.$NAME$;
DROP TABLE $SCHEMA_NAME.TRG$.$NAME$;
CREATE TABLE $SCHEMA_NAME.TRG$.$NAME$ (
    $,\n    |Column.target=Column definition,Primary Key.target=Constraint clause,Unique Key.target=Constraint clause,Check Constraint.target=Constraint clause$
);
INSERT INTO $SCHEMA_NAME.TRG$.$NAME$ ($, |Column.target_old=Column name$)
SELECT $, |Column.target_old=Column name$ FROM qv_rebuild;
DROP TABLE qv_rebuild;
$\n|Index.target_old=Create INDEX,DML Trigger.target_old=Trigger DDL,Foreign Key.target_old=Create CONSTRAINT,Owned Sequence.target_old=Create sequence ownership$
$Rebuild creates.TRG$
