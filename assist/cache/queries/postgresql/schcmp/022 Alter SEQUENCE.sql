-- caption: Alter SEQUENCE
-- qType: 3
-- oType: Sequence
-- templType: ALTER
ALTER SEQUENCE $SCHEMA_NAME.TRG$.$NAME$ AS $Data type$ START WITH $Start$ INCREMENT BY $Increment$ MINVALUE $Min value$ MAXVALUE $Max value$ CACHE $Cache$ $Cycle$;
