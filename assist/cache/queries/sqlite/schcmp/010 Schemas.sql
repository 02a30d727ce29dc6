-- caption: Schemas
-- qType: 1
-- oType: Database
-- loadedObj: Schema
SELECT name, 'Schema' FROM pragma_database_list WHERE name <> 'temp' ORDER BY seq
