-- caption: Create sequence ownership
-- qType: 3
-- oType: Owned Sequence
-- templType: CREATE
ALTER SEQUENCE $Sequence$ OWNED BY $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$.$Column$;
