-- caption: Create SEQUENCE
-- qType: 3
-- oType: Sequence
-- templType: CREATE
CREATE SEQUENCE $SCHEMA_NAME.TRG$.$NAME$ AS $Data type$ START WITH $Start$ INCREMENT BY $Increment$ MINVALUE $Min value$ MAXVALUE $Max value$ CACHE $Cache$ $Cycle$;
