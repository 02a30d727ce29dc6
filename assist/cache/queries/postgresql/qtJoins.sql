-- Both directions of every foreign key, one row per column pair, grouped by the other table.
SELECT r.relname, ra.attname, la.attname, rn.nspname, 'F:' || k.conname, u.pos
  FROM pg_constraint k
  JOIN pg_class r ON r.oid = k.confrelid
  JOIN pg_namespace rn ON rn.oid = r.relnamespace
 CROSS JOIN LATERAL unnest(k.conkey, k.confkey) WITH ORDINALITY AS u(lk, rk, pos)
  JOIN pg_attribute la ON la.attrelid = k.conrelid AND la.attnum = u.lk
  JOIN pg_attribute ra ON ra.attrelid = k.confrelid AND ra.attnum = u.rk
 WHERE k.contype = 'f' AND k.conrelid = :OBJECT_ID
UNION ALL
SELECT t.relname, ta.attname, pa.attname, tn.nspname, 'P:' || k.conname, u.pos
  FROM pg_constraint k
  JOIN pg_class t ON t.oid = k.conrelid
  JOIN pg_namespace tn ON tn.oid = t.relnamespace
 CROSS JOIN LATERAL unnest(k.conkey, k.confkey) WITH ORDINALITY AS u(lk, rk, pos)
  JOIN pg_attribute ta ON ta.attrelid = k.conrelid AND ta.attnum = u.lk
  JOIN pg_attribute pa ON pa.attrelid = k.confrelid AND pa.attnum = u.rk
 WHERE k.contype = 'f' AND k.confrelid = :OBJECT_ID
 ORDER BY 1, 5, 6
