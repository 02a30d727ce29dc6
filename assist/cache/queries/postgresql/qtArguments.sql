-- The return value first (R), then the arguments in order; result columns of a table function are Y.
SELECT '', format_type(p.prorettype, NULL), 'R', 0
  FROM pg_proc p
 WHERE p.oid = :OBJECT_ID AND p.prorettype <> 'void'::regtype AND p.proargmodes IS NULL
UNION ALL
SELECT COALESCE(u.name, ''), format_type(u.typ, NULL),
       CASE u.mode WHEN 'o' THEN 'O' WHEN 'b' THEN 'U' WHEN 't' THEN 'Y' ELSE 'I' END, u.pos
  FROM pg_proc p
 CROSS JOIN LATERAL unnest(COALESCE(p.proallargtypes, p.proargtypes::oid[]), p.proargmodes, p.proargnames)
       WITH ORDINALITY AS u(typ, mode, name, pos)
 WHERE p.oid = :OBJECT_ID AND u.typ IS NOT NULL
 ORDER BY 4
