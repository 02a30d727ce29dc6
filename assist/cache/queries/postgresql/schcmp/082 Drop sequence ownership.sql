-- caption: Drop sequence ownership
-- qType: 3
-- oType: Owned Sequence
-- templType: DROP
ALTER SEQUENCE IF EXISTS $Sequence$ OWNED BY NONE;
