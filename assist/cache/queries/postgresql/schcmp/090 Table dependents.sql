-- caption: Table dependents
-- qType: 0
-- pathNameCnt: 2
WITH RECURSIVE tbl AS (
    SELECT c.oid, n.nspname, c.relname
      FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace
     WHERE c.relkind = 'r' AND NOT c.relispartition AND n.nspname = COALESCE($SCHEMA_NAME.STRING;NULL$, n.nspname)
       AND c.relname = COALESCE($OBJECT_NAME.STRING;NULL$, c.relname)
       AND n.nspname !~ '^pg_' AND n.nspname <> 'information_schema'),
dep (tbl, view, depth) AS (
    SELECT t.oid, w.ev_class, 1
      FROM tbl t
      JOIN pg_catalog.pg_depend d ON d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.refobjid = t.oid
                                 AND d.classid = 'pg_catalog.pg_rewrite'::pg_catalog.regclass
      JOIN pg_catalog.pg_rewrite w ON w.oid = d.objid
     WHERE w.ev_class <> t.oid
    UNION
    SELECT p.tbl, w.ev_class, p.depth + 1
      FROM dep p
      JOIN pg_catalog.pg_depend d ON d.refclassid = 'pg_catalog.pg_class'::pg_catalog.regclass AND d.refobjid = p.view
                                 AND d.classid = 'pg_catalog.pg_rewrite'::pg_catalog.regclass
      JOIN pg_catalog.pg_rewrite w ON w.oid = d.objid
     WHERE w.ev_class <> p.view AND p.depth < 32),
views AS (SELECT tbl, view, max(depth) AS depth FROM dep GROUP BY tbl, view),
vtext AS (
    SELECT x.tbl, x.view, x.depth,
           pg_catalog.quote_ident(vn.nspname) || '.' || pg_catalog.quote_ident(v.relname) AS qname,
           CASE WHEN pg_catalog.set_config('search_path', '', true) IS NOT NULL
                THEN pg_catalog.pg_get_viewdef(v.oid, true) END AS body
      FROM views x JOIN pg_catalog.pg_class v ON v.oid = x.view
      JOIN pg_catalog.pg_namespace vn ON vn.oid = v.relnamespace),
fks AS (
    SELECT k.confrelid AS tbl,
           pg_catalog.quote_ident(fn.nspname) || '.' || pg_catalog.quote_ident(f.relname) AS qname,
           pg_catalog.quote_ident(k.conname) AS cname,
           CASE WHEN pg_catalog.set_config('search_path', '', true) IS NOT NULL
                THEN pg_catalog.pg_get_constraintdef(k.oid) END AS def
      FROM pg_catalog.pg_constraint k JOIN pg_catalog.pg_class f ON f.oid = k.conrelid
      JOIN pg_catalog.pg_namespace fn ON fn.oid = f.relnamespace
     WHERE k.contype = 'f' AND k.conrelid <> k.confrelid AND k.confrelid IN (SELECT oid FROM tbl)),
fkagg AS (
    SELECT f.tbl,
           pg_catalog.string_agg('ALTER TABLE IF EXISTS ' || f.qname || ' DROP CONSTRAINT IF EXISTS ' || f.cname || ';', E'\n' ORDER BY f.qname, f.cname) AS drops,
           pg_catalog.string_agg('ALTER TABLE IF EXISTS ' || f.qname || ' ADD CONSTRAINT ' || f.cname || ' ' || f.def || ';', E'\n' ORDER BY f.qname, f.cname) AS creates
      FROM fks f GROUP BY f.tbl),
vagg AS (
    SELECT v.tbl,
           pg_catalog.string_agg('DROP VIEW IF EXISTS ' || v.qname || ';', E'\n' ORDER BY v.depth DESC, v.qname) AS drops,
           pg_catalog.string_agg('CREATE VIEW ' || v.qname || ' AS' || E'\n' || v.body, E'\n' ORDER BY v.depth, v.qname) AS creates
      FROM vtext v GROUP BY v.tbl)
SELECT t.nspname, t.relname,
       COALESCE(fa.drops || E'\n', '') || COALESCE(va.drops, '') AS "Rebuild drops__HIDDEN__DC",
       COALESCE(va.creates || E'\n', '') || COALESCE(fa.creates, '') AS "Rebuild creates__HIDDEN__DC"
  FROM tbl t
  LEFT JOIN fkagg fa ON fa.tbl = t.oid
  LEFT JOIN vagg va ON va.tbl = t.oid
 ORDER BY 1, 2
