-- caption: Keys
-- qType: 1
-- pathNameCnt: 2
-- hasValue: 1
-- linkByVal: 2
-- loadedObj: Primary Key,Unique Key,Index
SELECT s.TABLE_SCHEMA, s.TABLE_NAME, s.INDEX_NAME,
       CASE WHEN s.INDEX_NAME = 'PRIMARY' THEN 'Primary Key' WHEN s.NON_UNIQUE = 0 THEN 'Unique Key' ELSE 'Index' END,
       CONCAT(CASE WHEN s.INDEX_TYPE IN ('FULLTEXT', 'SPATIAL') THEN CONCAT(s.INDEX_TYPE, ' ') ELSE '' END, '(',
              GROUP_CONCAT(CONCAT('`', REPLACE(s.COLUMN_NAME, '`', '``'), '`', IF(s.SUB_PART IS NULL, '', CONCAT('(', s.SUB_PART, ')')),
                                  IF(s.COLLATION = 'D', ' DESC', '')) ORDER BY s.SEQ_IN_INDEX SEPARATOR ','), ')') AS value,
       CASE WHEN s.INDEX_NAME = 'PRIMARY' THEN 'PRIMARY KEY'
            ELSE CONCAT(CASE WHEN s.NON_UNIQUE = 0 THEN 'UNIQUE ' WHEN s.INDEX_TYPE IN ('FULLTEXT', 'SPATIAL') THEN CONCAT(s.INDEX_TYPE, ' ') ELSE '' END,
                        'KEY `', REPLACE(s.INDEX_NAME, '`', '``'), '`') END AS `Clause__HIDDEN__DC`,
       CONCAT('(', GROUP_CONCAT(CONCAT('`', REPLACE(s.COLUMN_NAME, '`', '``'), '`', IF(s.SUB_PART IS NULL, '', CONCAT('(', s.SUB_PART, ')')),
                                       IF(s.COLLATION = 'D', ' DESC', '')) ORDER BY s.SEQ_IN_INDEX SEPARATOR ','), ')') AS `Columns__HIDDEN__DC`
  FROM information_schema.STATISTICS s
  JOIN information_schema.TABLES t ON t.TABLE_SCHEMA = s.TABLE_SCHEMA AND t.TABLE_NAME = s.TABLE_NAME
 WHERE t.TABLE_TYPE = 'BASE TABLE' AND s.TABLE_SCHEMA = COALESCE($SCHEMA_NAME.STRING;NULL$, s.TABLE_SCHEMA)
   AND s.TABLE_NAME = COALESCE($OBJECT_NAME.STRING;NULL$, s.TABLE_NAME)
   AND s.TABLE_SCHEMA NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
 GROUP BY s.TABLE_SCHEMA, s.TABLE_NAME, s.INDEX_NAME, s.NON_UNIQUE, s.INDEX_TYPE
 ORDER BY s.TABLE_SCHEMA, s.TABLE_NAME, s.INDEX_NAME = 'PRIMARY' DESC, s.NON_UNIQUE, MIN(s.SEQ_IN_INDEX), s.INDEX_NAME
