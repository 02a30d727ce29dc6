-- caption: Views
-- qType: 1
-- pathNameCnt: 1
-- loadedObj: View
SELECT v.TABLE_SCHEMA, v.TABLE_NAME, 'View',
       CONCAT('CREATE OR REPLACE', IF(v.SECURITY_TYPE = 'INVOKER', ' SQL SECURITY INVOKER', ''), ' VIEW `',
              REPLACE(v.TABLE_SCHEMA, '`', '``'), '`.`', REPLACE(v.TABLE_NAME, '`', '``'), '` AS ', v.VIEW_DEFINITION,
              CASE v.CHECK_OPTION WHEN 'NONE' THEN '' ELSE CONCAT(' WITH ', v.CHECK_OPTION, ' CHECK OPTION') END, ';') AS `DDL`
  FROM information_schema.VIEWS v
 WHERE v.TABLE_SCHEMA = COALESCE($SCHEMA_NAME.STRING;NULL$, v.TABLE_SCHEMA)
   AND v.TABLE_SCHEMA NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
 ORDER BY 1, 2
