-- caption: Create KEY
-- qType: 3
-- oType: Primary Key,Unique Key,Index
-- templType: CREATE
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ ADD $Clause$ $Columns$;
