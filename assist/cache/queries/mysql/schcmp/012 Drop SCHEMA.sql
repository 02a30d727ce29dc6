-- caption: Drop SCHEMA
-- qType: 3
-- oType: Schema
-- templType: DROP
DROP SCHEMA IF EXISTS $NAME$;
