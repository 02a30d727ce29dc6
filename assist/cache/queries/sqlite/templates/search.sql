-- The views and triggers whose code names the old name (a column, say), a row "schema<TAB>name"
-- each, for the dependencies wizard to read and scan.
SELECT 'main', name
  FROM sqlite_master
 WHERE type IN ('view', 'trigger') AND instr(lower(sql), lower(:REFACTORING_OLD_NAME)) > 0
