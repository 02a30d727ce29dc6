-- caption: Create COLUMN
-- qType: 3
-- oType: Column
-- templType: CREATE
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ ADD COLUMN $NAME$ $Type$$ COLLATE {Collation}$$ DEFAULT {Default}$ $Nullable$;
