-- caption: Schemas
-- qType: 1
-- oType: Database
-- loadedObj: Schema
SELECT SCHEMA_NAME AS name, 'Schema' AS type, DEFAULT_CHARACTER_SET_NAME AS `Charset`,
       DEFAULT_COLLATION_NAME AS `Collation`
  FROM information_schema.SCHEMATA
 WHERE SCHEMA_NAME NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
 ORDER BY 1
