-- caption: Rename CONSTRAINT
-- qType: 3
-- oType: Primary Key,Unique Key,Check Constraint,Foreign Key
-- templType: RENAME
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ RENAME CONSTRAINT $NAME.TRG$ TO $NAME$;
