-- caption: View dependencies
-- qType: 1
-- pathNameCnt: 2
-- hidden: 1
-- noCompare: 1
-- loadedObj: Depend
SELECT v.TABLE_SCHEMA, v.TABLE_NAME,
       CONCAT('`', REPLACE(u.TABLE_SCHEMA, '`', '``'), '`.`', REPLACE(u.TABLE_NAME, '`', '``'), '`'), 'Depend'
  FROM information_schema.VIEWS v
  JOIN information_schema.VIEWS u
    ON u.TABLE_NAME <> v.TABLE_NAME
   AND v.VIEW_DEFINITION LIKE CONCAT('%`', REPLACE(u.TABLE_SCHEMA, '`', '``'), '`.`', REPLACE(u.TABLE_NAME, '`', '``'), '`%')
 WHERE v.TABLE_SCHEMA = COALESCE($SCHEMA_NAME.STRING;NULL$, v.TABLE_SCHEMA)
   AND v.TABLE_SCHEMA NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
 ORDER BY 1, 2, 3
