-- caption: Create TABLE
-- qType: 3
-- oType: Table
-- templType: CREATE
CREATE TABLE $SCHEMA_NAME.TRG$.$NAME$ (
  $,\n  |Column=Column definition,Primary Key=Key clause,Unique Key=Key clause,Index=Key clause,Check Constraint=Check clause$
) ENGINE=$Engine$ DEFAULT CHARSET=$Charset$ COLLATE=$Collation$$ COMMENT={Comment.STRING}$;
