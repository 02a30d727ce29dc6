-- The information page of a table or view, as one text: a "*Kind*" header and name TAB value
-- lines. SQLite keeps no comments. The name of the object is a bound value. No apostrophe or
-- semicolon may stand in these comments: the ODBC driver splits and counts markers in them too.
SELECT '*' || CASE m.type WHEN 'table' THEN 'Table' WHEN 'view' THEN 'View' ELSE m.type END || '*' || char(13, 10)
       || 'Schema' || char(9) || '$SCHEMA_NAME$' || char(13, 10)
       || 'Columns' || char(9) || (SELECT count(*) FROM pragma_table_info(m.name, '$SCHEMA_NAME$')) || char(13, 10)
       || 'Indexes' || char(9) || (SELECT count(*) FROM $SCHEMA_NAME$.sqlite_master i
                                    WHERE i.type = 'index' AND i.tbl_name = m.name) || char(13, 10)
       || 'Triggers' || char(9) || (SELECT count(*) FROM $SCHEMA_NAME$.sqlite_master g
                                     WHERE g.type = 'trigger' AND g.tbl_name = m.name) || char(13, 10)
       || CASE WHEN m.sql LIKE '%WITHOUT ROWID%' THEN 'Without rowid' || char(9) || 'yes' || char(13, 10)
               ELSE '' END
  FROM $SCHEMA_NAME$.sqlite_master m
 WHERE m.name = :OBJECT_NAME AND m.type IN ('table', 'view')
