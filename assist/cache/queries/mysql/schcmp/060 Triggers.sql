-- caption: Triggers
-- qType: 1
-- pathNameCnt: 2
-- loadedObj: DML Trigger
SELECT g.TRIGGER_SCHEMA, g.EVENT_OBJECT_TABLE, g.TRIGGER_NAME, 'DML Trigger',
       '16' AS `SyncConfig__HIDDEN__DC`
  FROM information_schema.TRIGGERS g
 WHERE g.TRIGGER_SCHEMA = COALESCE($SCHEMA_NAME.STRING;NULL$, g.TRIGGER_SCHEMA)
   AND g.EVENT_OBJECT_TABLE = COALESCE($OBJECT_NAME.STRING;NULL$, g.EVENT_OBJECT_TABLE)
   AND g.TRIGGER_SCHEMA NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
 ORDER BY 1, 2, g.ACTION_ORDER, 3
