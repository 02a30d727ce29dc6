-- caption: Create SCHEMA
-- qType: 3
-- oType: Schema
-- templType: CREATE
CREATE SCHEMA $NAME$;
