-- Attribute characters: nullability (A for columns filled from a sequence or an identity), key, index.
SELECT a.attname, format_type(a.atttypid, a.atttypmod),
       CASE WHEN a.attidentity IN ('a', 'd') OR pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%' THEN 'A'
            WHEN a.attnotnull THEN 'N' ELSE 'Y' END ||
       CASE WHEN EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conrelid = a.attrelid AND k.contype = 'p' AND a.attnum = ANY (k.conkey)) THEN 'P'
            WHEN EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conrelid = a.attrelid AND k.contype = 'f' AND a.attnum = ANY (k.conkey)) THEN 'F'
            WHEN EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conrelid = a.attrelid AND k.contype = 'u' AND a.attnum = ANY (k.conkey)) THEN 'U'
            ELSE ' ' END ||
       CASE WHEN EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND a.attnum = ANY (i.indkey::int2[])) THEN 'I' ELSE ' ' END
  FROM pg_attribute a
  LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum
 WHERE a.attrelid = :OBJECT_ID AND a.attnum > 0 AND NOT a.attisdropped
 ORDER BY a.attnum
