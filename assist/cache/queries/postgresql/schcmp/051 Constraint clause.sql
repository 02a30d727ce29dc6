-- caption: Constraint clause
-- qType: 3
-- oType: Primary Key,Unique Key,Check Constraint
-- templType: DEFINITION
CONSTRAINT $NAME$ $Full definition$
