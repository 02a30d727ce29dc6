-- caption: Column definition
-- qType: 3
-- oType: Column
-- templType: DEFINITION
$NAME$ $Type$$ COLLATE {Collation}$$ DEFAULT {Default}$ $Nullable$
