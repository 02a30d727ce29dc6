-- caption: Column definition
-- qType: 3
-- oType: Column
-- templType: DEFINITION
$NAME$ $Type$$ CHARACTER SET {Charset}$$ COLLATE {Collation}$ $Nullable$$ DEFAULT {Default}$$ {Extra}$$ COMMENT {Comment.STRING}$
