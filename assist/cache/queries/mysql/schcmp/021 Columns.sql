-- caption: Columns
-- qType: 1
-- pathNameCnt: 2
-- loadedObj: Column
SELECT c.TABLE_SCHEMA, c.TABLE_NAME, c.COLUMN_NAME, 'Column', c.COLUMN_TYPE AS `Type`,
       IF(c.IS_NULLABLE = 'YES', 'NULL', 'NOT NULL') AS `Nullable`, COALESCE(c.COLUMN_DEFAULT, '') AS `Default`,
       COALESCE(c.CHARACTER_SET_NAME, '') AS `Charset`, COALESCE(c.COLLATION_NAME, '') AS `Collation`,
       UPPER(c.EXTRA) AS `Extra`, c.COLUMN_COMMENT AS `Comment`
  FROM information_schema.COLUMNS c
  JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = c.TABLE_NAME
 WHERE t.TABLE_TYPE = 'BASE TABLE' AND c.TABLE_SCHEMA = COALESCE($SCHEMA_NAME.STRING;NULL$, c.TABLE_SCHEMA)
   AND c.TABLE_NAME = COALESCE($OBJECT_NAME.STRING;NULL$, c.TABLE_NAME)
   AND c.TABLE_SCHEMA NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
 ORDER BY c.TABLE_SCHEMA, c.TABLE_NAME, c.ORDINAL_POSITION
