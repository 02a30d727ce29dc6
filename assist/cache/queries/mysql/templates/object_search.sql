-- The views, routines and triggers whose code names the object (a row "schema<TAB>name" each),
-- for the dependencies wizard to read and scan; a trigger also when it fires on the table.
SELECT TABLE_SCHEMA, TABLE_NAME
  FROM information_schema.VIEWS
 WHERE LOCATE(:REFACTORING_OBJECT, VIEW_DEFINITION) > 0
UNION
SELECT ROUTINE_SCHEMA, ROUTINE_NAME
  FROM information_schema.ROUTINES
 WHERE LOCATE(:REFACTORING_OBJECT, ROUTINE_DEFINITION) > 0
UNION
SELECT TRIGGER_SCHEMA, TRIGGER_NAME
  FROM information_schema.TRIGGERS
 WHERE LOCATE(:REFACTORING_OBJECT, ACTION_STATEMENT) > 0 OR EVENT_OBJECT_TABLE = :REFACTORING_OBJECT
