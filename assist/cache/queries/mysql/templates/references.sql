-- What the object uses, one level: a table's foreign keys (with the columns they name), a
-- trigger's table, and the tables and views a view's stored definition names, which the server
-- writes as `schema`.`table`. Each gets a query of its own (status 1).
SELECT 1 AS level, :REFACTORING_DATABASE AS referencing_database, :REFACTORING_SCHEMA AS referencing_schema,
       :REFACTORING_OBJECT AS referencing_object_name, '' AS referenced_server,
       :REFACTORING_DATABASE AS referenced_database, r.sch AS referenced_schema, r.name AS referenced_object_name,
       r.code AS referenced_object_type, '1' AS status, '' AS is_ambiguous, 0 AS referenced_object_id,
       r.cols AS referenced_columns
  FROM (SELECT k.REFERENCED_TABLE_SCHEMA AS sch, k.REFERENCED_TABLE_NAME AS name, 'TA' AS code,
               GROUP_CONCAT(k.REFERENCED_COLUMN_NAME ORDER BY k.ORDINAL_POSITION SEPARATOR ', ') AS cols
          FROM information_schema.KEY_COLUMN_USAGE k
         WHERE k.TABLE_SCHEMA = :REFACTORING_SCHEMA AND k.TABLE_NAME = :REFACTORING_OBJECT
           AND k.REFERENCED_TABLE_NAME IS NOT NULL
         GROUP BY k.REFERENCED_TABLE_SCHEMA, k.REFERENCED_TABLE_NAME
        UNION ALL
        SELECT t.EVENT_OBJECT_SCHEMA, t.EVENT_OBJECT_TABLE, 'TA', NULL
          FROM information_schema.TRIGGERS t
         WHERE t.TRIGGER_SCHEMA = :REFACTORING_SCHEMA AND t.TRIGGER_NAME = :REFACTORING_OBJECT
        UNION ALL
        SELECT u.TABLE_SCHEMA, u.TABLE_NAME, CASE WHEN u.TABLE_TYPE = 'VIEW' THEN 'VI' ELSE 'TA' END, NULL
          FROM information_schema.VIEWS v
          JOIN information_schema.TABLES u
            ON LOCATE(CONCAT('`', REPLACE(u.TABLE_SCHEMA, '`', '``'), '`.`', REPLACE(u.TABLE_NAME, '`', '``'), '`'),
                      v.VIEW_DEFINITION) > 0
         WHERE v.TABLE_SCHEMA = :REFACTORING_SCHEMA AND v.TABLE_NAME = :REFACTORING_OBJECT
           AND u.TABLE_SCHEMA NOT IN ('mysql', 'information_schema', 'performance_schema', 'sys')
           AND NOT (u.TABLE_SCHEMA = v.TABLE_SCHEMA AND u.TABLE_NAME = v.TABLE_NAME)) r
 ORDER BY r.sch, r.name
