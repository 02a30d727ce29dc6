-- The privileges on a view or table that others hold, as the GRANT statements that give them
-- again once the wizard has dropped and created the object; names quoted for the server.
SELECT 'GRANT ' || p.privilege_type || ' ON ' || quote_ident(p.table_schema) || '.' || quote_ident(p.table_name)
       || ' TO ' || CASE WHEN p.grantee = 'PUBLIC' THEN 'PUBLIC' ELSE quote_ident(p.grantee) END
       || CASE WHEN p.is_grantable = 'YES' THEN ' WITH GRANT OPTION' ELSE '' END
  FROM information_schema.table_privileges p
 WHERE p.table_schema = :REFACTORING_SCHEMA AND p.table_name = :REFACTORING_OBJECT
   AND p.grantee <> p.grantor
 ORDER BY p.grantee, p.privilege_type
