-- caption: Routines
-- qType: 1
-- pathNameCnt: 1
-- loadedObj: Function,Procedure
SELECT p.db, p.name, IF(p.type = 'FUNCTION', 'Function', 'Procedure'),
       CONCAT('SET @qv_sql_mode = @@SESSION.sql_mode;\nSET SESSION sql_mode = ', QUOTE(p.sql_mode), ';\n',
              'CREATE ', p.type, ' `', REPLACE(p.db, '`', '``'), '`.`', REPLACE(p.name, '`', '``'), '`(',
              CONVERT(p.param_list USING utf8mb4), ')', IF(p.type = 'FUNCTION', CONCAT(' RETURNS ', CONVERT(p.returns USING utf8mb4)), ''),
              IF(p.is_deterministic = 'YES', ' DETERMINISTIC', ''),
              CASE p.sql_data_access WHEN 'CONTAINS_SQL' THEN '' ELSE CONCAT(' ', REPLACE(p.sql_data_access, '_', ' ')) END,
              IF(p.security_type = 'INVOKER', ' SQL SECURITY INVOKER', ''),
              IF(p.comment = '', '', CONCAT(' COMMENT ', QUOTE(p.comment))), ' ', CONVERT(p.body USING utf8mb4), ';\nSET SESSION sql_mode = @qv_sql_mode;') AS `DDL`
  FROM mysql.proc p
 WHERE p.type IN ('FUNCTION', 'PROCEDURE') AND p.db = COALESCE($SCHEMA_NAME.STRING;NULL$, p.db)
   AND p.db NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
 ORDER BY 1, 2
