-- caption: Rename INDEX
-- qType: 3
-- oType: Index
-- templType: RENAME
ALTER INDEX $SCHEMA_NAME.TRG$.$NAME.TRG$ RENAME TO $NAME$;
