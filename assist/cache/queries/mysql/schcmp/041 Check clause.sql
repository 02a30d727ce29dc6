-- caption: Check clause
-- qType: 3
-- oType: Check Constraint
-- templType: DEFINITION
CONSTRAINT $NAME$ CHECK ($VALUE$)
