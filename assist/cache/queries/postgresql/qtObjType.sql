SELECT a.attname || chr(10) || format_type(a.atttypid, a.atttypmod), 'AT'
  FROM pg_type t JOIN pg_attribute a ON a.attrelid = t.typrelid
 WHERE t.oid = :OBJECT_ID AND a.attnum > 0 AND NOT a.attisdropped
