-- The code of a view, as the statement that makes it again; tables come from SHOW CREATE TABLE
-- (the built-in method). The names are bound values, never part of the text.
SELECT CONCAT('CREATE OR REPLACE VIEW `', REPLACE(v.TABLE_SCHEMA, '`', '``'), '`.`',
              REPLACE(v.TABLE_NAME, '`', '``'), '` AS', CHAR(10), v.VIEW_DEFINITION)
  FROM information_schema.VIEWS v
 WHERE v.TABLE_SCHEMA = :SCHEMA_NAME AND v.TABLE_NAME = :OBJECT_NAME
