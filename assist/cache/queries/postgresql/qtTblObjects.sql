-- Keys, checks, foreign keys, indexes and triggers of a table: name, type letter (P U F C I T),
-- one row per column of a key in key order, definition.
SELECT k.conname, upper(k.contype::text), a.attname, pg_get_constraintdef(k.oid), u.pos
  FROM pg_constraint k
  LEFT JOIN LATERAL unnest(k.conkey) WITH ORDINALITY AS u(attnum, pos) ON true
  LEFT JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = u.attnum
 WHERE k.conrelid = :OBJECT_ID AND k.contype IN ('p', 'u', 'f', 'c')
UNION ALL
SELECT ic.relname, 'I', a.attname, pg_get_indexdef(i.indexrelid), u.pos
  FROM pg_index i
  JOIN pg_class ic ON ic.oid = i.indexrelid
  LEFT JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS u(attnum, pos) ON true
  LEFT JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = u.attnum
 WHERE i.indrelid = :OBJECT_ID AND NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid)
UNION ALL
SELECT t.tgname, 'T', '', pg_get_triggerdef(t.oid), 0
  FROM pg_trigger t
 WHERE t.tgrelid = :OBJECT_ID AND NOT t.tgisinternal
 ORDER BY 2, 1, 5
