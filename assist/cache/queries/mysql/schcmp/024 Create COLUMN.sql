-- caption: Create COLUMN
-- qType: 3
-- oType: Column
-- templType: CREATE
ALTER TABLE $SCHEMA_NAME.TRG$.$OBJECT_NAME.TRG$ ADD COLUMN $NAME$ $Type$$ CHARACTER SET {Charset}$$ COLLATE {Collation}$ $Nullable$$ DEFAULT {Default}$$ {Extra}$$ COMMENT {Comment.STRING}$;
