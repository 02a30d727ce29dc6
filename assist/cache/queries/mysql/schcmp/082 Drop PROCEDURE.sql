-- caption: Drop PROCEDURE
-- qType: 3
-- oType: Procedure
-- templType: DROP
DROP PROCEDURE IF EXISTS $SCHEMA_NAME.TRG$.$NAME$;
