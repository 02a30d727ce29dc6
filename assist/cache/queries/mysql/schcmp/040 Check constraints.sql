-- caption: Check constraints
-- qType: 1
-- pathNameCnt: 2
-- hasValue: 1
-- linkByVal: 2
-- loadedObj: Check Constraint
SELECT k.CONSTRAINT_SCHEMA, k.TABLE_NAME, k.CONSTRAINT_NAME, 'Check Constraint', k.CHECK_CLAUSE AS value
  FROM information_schema.CHECK_CONSTRAINTS k
 WHERE k.CONSTRAINT_SCHEMA = COALESCE($SCHEMA_NAME.STRING;NULL$, k.CONSTRAINT_SCHEMA)
   AND k.TABLE_NAME = COALESCE($OBJECT_NAME.STRING;NULL$, k.TABLE_NAME)
   AND k.CONSTRAINT_SCHEMA NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
 ORDER BY 1, 2, 3
