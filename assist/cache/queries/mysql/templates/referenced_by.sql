-- What uses the object, one level: the tables whose foreign keys name it (with the columns of
-- it they name), its triggers, and the views whose stored definition names it as
-- `schema`.`table`. Each gets a query of its own (status 1).
SELECT 1 AS level, :REFACTORING_DATABASE AS referencing_database, :REFACTORING_SCHEMA AS referencing_schema,
       :REFACTORING_OBJECT AS referencing_object_name, '' AS referenced_server,
       :REFACTORING_DATABASE AS referenced_database, r.sch AS referenced_schema, r.name AS referenced_object_name,
       r.code AS referenced_object_type, '1' AS status, '' AS is_ambiguous, 0 AS referenced_object_id,
       r.cols AS referenced_columns
  FROM (SELECT k.TABLE_SCHEMA AS sch, k.TABLE_NAME AS name, 'TA' AS code,
               GROUP_CONCAT(k.REFERENCED_COLUMN_NAME ORDER BY k.ORDINAL_POSITION SEPARATOR ', ') AS cols
          FROM information_schema.KEY_COLUMN_USAGE k
         WHERE k.REFERENCED_TABLE_SCHEMA = :REFACTORING_SCHEMA AND k.REFERENCED_TABLE_NAME = :REFACTORING_OBJECT
         GROUP BY k.TABLE_SCHEMA, k.TABLE_NAME
        UNION ALL
        SELECT t.TRIGGER_SCHEMA, t.TRIGGER_NAME, 'TR', NULL
          FROM information_schema.TRIGGERS t
         WHERE t.EVENT_OBJECT_SCHEMA = :REFACTORING_SCHEMA AND t.EVENT_OBJECT_TABLE = :REFACTORING_OBJECT
        UNION ALL
        SELECT v.TABLE_SCHEMA, v.TABLE_NAME, 'VI', NULL
          FROM information_schema.VIEWS v
         WHERE LOCATE(CONCAT('`', REPLACE(:REFACTORING_SCHEMA, '`', '``'), '`.`', REPLACE(:REFACTORING_OBJECT, '`', '``'),
                             '`'), v.VIEW_DEFINITION) > 0
           AND NOT (v.TABLE_SCHEMA = :REFACTORING_SCHEMA AND v.TABLE_NAME = :REFACTORING_OBJECT)) r
 ORDER BY r.sch, r.name
