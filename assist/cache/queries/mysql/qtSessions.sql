-- The session monitor's list: the server's threads, "$FILTER_TYPE$" ALL or RUNNING (the monitor
-- writes the word in); a thread waiting for a row lock names the first thread holding it.
SELECT p.ID AS session_id, p.COMMAND AS status, p.USER AS user_name, p.HOST AS host, p.INFO AS query_text,
       p.DB AS db_name, p.TIME AS time_elapsed_in_seconds, p.STATE AS wait_type,
       (SELECT MIN(b.trx_mysql_thread_id)
          FROM information_schema.INNODB_TRX r
          JOIN information_schema.INNODB_LOCK_WAITS w ON w.requesting_trx_id = r.trx_id
          JOIN information_schema.INNODB_TRX b ON b.trx_id = w.blocking_trx_id
         WHERE r.trx_mysql_thread_id = p.ID) AS blocking_session_id
  FROM information_schema.PROCESSLIST p
 WHERE p.COMMAND <> 'Daemon' AND ('$FILTER_TYPE$' = 'ALL' OR p.COMMAND <> 'Sleep')
 ORDER BY p.ID
