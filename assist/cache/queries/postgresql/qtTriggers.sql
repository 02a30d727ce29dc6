SELECT t.tgname FROM pg_trigger t WHERE t.tgrelid = :OBJECT_ID AND NOT t.tgisinternal ORDER BY 1
