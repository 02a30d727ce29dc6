-- caption: (header)
-- qType: 3
$USE {SCHEMA_NAME.TRG}\;\n$
