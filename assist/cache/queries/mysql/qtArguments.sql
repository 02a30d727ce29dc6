-- The whole parameter list as one text: "RET type" for a function's result, then "MODE name type".
SELECT GROUP_CONCAT(CONCAT(IFNULL(PARAMETER_MODE, 'RET'), ' ', IFNULL(PARAMETER_NAME, ''), ' ', DTD_IDENTIFIER)
                    ORDER BY ORDINAL_POSITION SEPARATOR ', ')
  FROM information_schema.PARAMETERS
 WHERE SPECIFIC_SCHEMA = :SCHEMA_NAME AND SPECIFIC_NAME = :OBJECT_NAME
