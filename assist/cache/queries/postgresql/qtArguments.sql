-- The return value first (R) unless OUT, INOUT or TABLE arguments carry the results, then the
-- arguments in order; result columns of a table function are Y. A VARIADIC argument is an input
-- whose type text says so.
SELECT '', format_type(p.prorettype, NULL), 'R', 0
  FROM pg_proc p
 WHERE p.oid = :OBJECT_ID AND p.prorettype <> 'void'::regtype
   AND NOT COALESCE(p.proargmodes && ARRAY['o', 'b', 't']::"char"[], false)
UNION ALL
SELECT COALESCE(u.name, ''), CASE WHEN u.mode = 'v' THEN 'VARIADIC ' ELSE '' END || format_type(u.typ, NULL),
       CASE u.mode WHEN 'o' THEN 'O' WHEN 'b' THEN 'U' WHEN 't' THEN 'Y' ELSE 'I' END, u.pos
  FROM pg_proc p
 CROSS JOIN LATERAL unnest(COALESCE(p.proallargtypes, p.proargtypes::oid[]), p.proargmodes, p.proargnames)
       WITH ORDINALITY AS u(typ, mode, name, pos)
 WHERE p.oid = :OBJECT_ID AND u.typ IS NOT NULL
 ORDER BY 4
