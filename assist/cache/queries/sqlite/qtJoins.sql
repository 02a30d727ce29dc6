SELECT "table", "to", "from", '$SCHEMA_NAME$', 'F:' || id FROM pragma_foreign_key_list('$OBJECT_NAME$', '$SCHEMA_NAME$')
 ORDER BY 1, 5, seq
