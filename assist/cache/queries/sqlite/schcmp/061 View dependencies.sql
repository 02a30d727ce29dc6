-- caption: View dependencies
-- qType: 1
-- oType: Schema
-- pathNameCnt: 1
-- hidden: 1
-- noCompare: 1
-- loadedObj: Depend
SELECT v.name, '"' || replace($SCHEMA_NAME.STRING$, '"', '""') || '"."' || replace(u.name, '"', '""') || '"', 'Depend'
  FROM $SCHEMA_NAME$.sqlite_master v
  JOIN $SCHEMA_NAME$.sqlite_master u ON u.type IN ('view', 'table') AND u.name <> v.name
   AND (instr(lower(v.sql), lower(u.name)) > 0)
 WHERE v.type = 'view'
 ORDER BY 1, 2
