-- caption: Tables
-- qType: 1
-- pathNameCnt: 1
-- loadedObj: Table
SELECT t.TABLE_SCHEMA, t.TABLE_NAME, 'Table', t.ENGINE AS `Engine`, c.CHARACTER_SET_NAME AS `Charset`,
       t.TABLE_COLLATION AS `Collation`, t.TABLE_COMMENT AS `Comment`
  FROM information_schema.TABLES t
  LEFT JOIN information_schema.COLLATIONS c ON c.COLLATION_NAME = t.TABLE_COLLATION
 WHERE t.TABLE_TYPE = 'BASE TABLE' AND t.TABLE_SCHEMA = COALESCE($SCHEMA_NAME.STRING;NULL$, t.TABLE_SCHEMA)
   AND t.TABLE_SCHEMA NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
 ORDER BY 1, 2
