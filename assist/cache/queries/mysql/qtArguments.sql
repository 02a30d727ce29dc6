-- The whole parameter list as one text: "RET type" for a function's result, then "MODE `name` type"
-- (the name quoted, so blanks and commas in it stay in it). A function and a procedure may share a
-- name: only the requested kind's parameters.
SELECT GROUP_CONCAT(CONCAT(IFNULL(PARAMETER_MODE, 'RET'), ' ',
                           IFNULL(CONCAT('`', REPLACE(PARAMETER_NAME, '`', '``'), '`'), ''), ' ', DTD_IDENTIFIER)
                    ORDER BY ORDINAL_POSITION SEPARATOR ', ')
  FROM information_schema.PARAMETERS
 WHERE SPECIFIC_SCHEMA = :SCHEMA_NAME AND SPECIFIC_NAME = :OBJECT_NAME AND ROUTINE_TYPE = :OBJECT_TYPE
