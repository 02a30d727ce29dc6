-- caption: Schemas
-- qType: 1
-- oType: Database
-- loadedObj: Schema
SELECT n.nspname AS name, 'Schema' AS type
  FROM pg_catalog.pg_namespace n
 WHERE n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'
 ORDER BY 1
