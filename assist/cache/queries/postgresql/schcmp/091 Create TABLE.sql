-- caption: Create TABLE
-- qType: 3
-- oType: Table
-- templType: CREATE
CREATE TABLE $SCHEMA_NAME.TRG$.$NAME$ (
    $,\n    |Column=Column definition,Primary Key=Constraint clause,Unique Key=Constraint clause,Check Constraint=Constraint clause$
);
