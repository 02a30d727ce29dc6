-- caption: Columns
-- qType: 1
-- oType: Schema
-- pathNameCnt: 1
-- loadedObj: Column
SELECT m.name, p.name, 'Column', p.type AS "Type", CASE WHEN p."notnull" = 1 THEN 'NOT NULL' ELSE 'NULL' END AS "Nullable",
       COALESCE(p.dflt_value, '') AS "Default", p.pk AS "Key",
       m.sql AS "Table text__HIDDEN"
  FROM $SCHEMA_NAME$.sqlite_master m
  JOIN pragma_table_info(m.name, $SCHEMA_NAME.STRING$) p
 WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\_%' ESCAPE '\'
 ORDER BY m.name, p.cid
