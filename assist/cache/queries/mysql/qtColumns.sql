-- Attribute characters: nullability (A for auto_increment), key (P primary, F foreign, U unique),
-- index (the column is in any index, not only the first column of one). Every information_schema
-- table is asked for the schema and table by value: matched only through c's columns, the server
-- opens the tables of every database on it.
SELECT c.COLUMN_NAME, c.COLUMN_TYPE,
       CONCAT(CASE WHEN c.EXTRA LIKE '%auto_increment%' THEN 'A' WHEN c.IS_NULLABLE = 'YES' THEN 'Y' ELSE 'N' END,
              CASE WHEN c.COLUMN_KEY = 'PRI' THEN 'P'
                   WHEN EXISTS (SELECT 1 FROM information_schema.KEY_COLUMN_USAGE k
                                 WHERE k.TABLE_SCHEMA = :SCHEMA_NAME AND k.TABLE_NAME = :OBJECT_NAME
                                   AND k.COLUMN_NAME = c.COLUMN_NAME AND k.REFERENCED_TABLE_NAME IS NOT NULL) THEN 'F'
                   WHEN c.COLUMN_KEY = 'UNI' THEN 'U' ELSE ' ' END,
              CASE WHEN EXISTS (SELECT 1 FROM information_schema.STATISTICS s
                                 WHERE s.TABLE_SCHEMA = :SCHEMA_NAME AND s.TABLE_NAME = :OBJECT_NAME
                                   AND s.COLUMN_NAME = c.COLUMN_NAME) THEN 'I' ELSE ' ' END)
  FROM information_schema.COLUMNS c
 WHERE c.TABLE_SCHEMA = :SCHEMA_NAME AND c.TABLE_NAME = :OBJECT_NAME
 ORDER BY c.ORDINAL_POSITION
