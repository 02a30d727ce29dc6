-- caption: Sequence disowned
-- qType: 3
-- oType: Owned Sequence
-- templType: DEFINITION
ALTER SEQUENCE $Sequence$ OWNED BY NONE;
