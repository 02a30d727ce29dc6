-- Extended objects of the connection's database that the name catalogue does not hold: name,
-- kind, id, creation and change time (none kept by the server), comment.
SELECT e.extname, 'EXTENSION', e.oid, NULL, NULL, pg_catalog.obj_description(e.oid, 'pg_extension')
  FROM pg_catalog.pg_extension e
UNION ALL
SELECT t.evtname, 'EVENT TRIGGER', t.oid, NULL, NULL, pg_catalog.obj_description(t.oid, 'pg_event_trigger')
  FROM pg_catalog.pg_event_trigger t
UNION ALL
SELECT s.srvname, 'SERVER', s.oid, NULL, NULL, pg_catalog.obj_description(s.oid, 'pg_foreign_server')
  FROM pg_catalog.pg_foreign_server s
UNION ALL
SELECT w.fdwname, 'FOREIGN DATA WRAPPER', w.oid, NULL, NULL, pg_catalog.obj_description(w.oid, 'pg_foreign_data_wrapper')
  FROM pg_catalog.pg_foreign_data_wrapper w
