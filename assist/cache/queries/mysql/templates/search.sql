-- The views and routines whose code names the old name (a column, a parameter, a schema), a
-- row "schema<TAB>name" each, for the dependencies wizard to read and scan.
SELECT TABLE_SCHEMA, TABLE_NAME
  FROM information_schema.VIEWS
 WHERE LOCATE(:REFACTORING_OLD_NAME, VIEW_DEFINITION) > 0
UNION
SELECT ROUTINE_SCHEMA, ROUTINE_NAME
  FROM information_schema.ROUTINES
 WHERE LOCATE(:REFACTORING_OLD_NAME, ROUTINE_DEFINITION) > 0
