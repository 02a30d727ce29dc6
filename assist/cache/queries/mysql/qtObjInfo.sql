-- The information page of a table or view, as one text: a "*Kind*" header, name TAB value
-- lines, and "*Columns*" with the commented columns (name TAB comment). The names are bound
-- values, never part of the text; the columns are asked for by them too, so the server opens
-- only that table's definition.
SELECT CONCAT('*', CASE t.TABLE_TYPE WHEN 'VIEW' THEN 'View' WHEN 'SYSTEM VIEW' THEN 'System view' ELSE 'Table' END,
              '*', CHAR(13, 10),
              'Schema', CHAR(9), t.TABLE_SCHEMA, CHAR(13, 10),
              COALESCE(CONCAT('Engine', CHAR(9), t.ENGINE, CHAR(13, 10)), ''),
              COALESCE(CONCAT('Rows (estimated)', CHAR(9), t.TABLE_ROWS, CHAR(13, 10)), ''),
              COALESCE(CONCAT('Data size', CHAR(9), t.DATA_LENGTH, CHAR(13, 10)), ''),
              COALESCE(CONCAT('Created', CHAR(9), t.CREATE_TIME, CHAR(13, 10)), ''),
              COALESCE(CONCAT('Collation', CHAR(9), t.TABLE_COLLATION, CHAR(13, 10)), ''),
              CASE WHEN t.TABLE_COMMENT IS NULL OR t.TABLE_COMMENT = '' OR t.TABLE_TYPE = 'VIEW' THEN ''
                   ELSE CONCAT('Comment', CHAR(9), t.TABLE_COMMENT, CHAR(13, 10)) END,
              COALESCE((SELECT CONCAT('*Columns*', CHAR(13, 10),
                                      GROUP_CONCAT(CONCAT(c.COLUMN_NAME, CHAR(9), c.COLUMN_COMMENT)
                                                   ORDER BY c.ORDINAL_POSITION SEPARATOR '\r\n'))
                          FROM information_schema.COLUMNS c
                         WHERE c.TABLE_SCHEMA = :SCHEMA_NAME AND c.TABLE_NAME = :OBJECT_NAME
                           AND c.COLUMN_COMMENT <> ''), ''))
  FROM information_schema.TABLES t
 WHERE t.TABLE_SCHEMA = :SCHEMA_NAME AND t.TABLE_NAME = :OBJECT_NAME
