SELECT GREATEST(c.reltuples, 0)::bigint FROM pg_class c WHERE c.oid = :OBJECT_ID
