-- The session monitor's list: client sessions of the server, "$FILTER_TYPE$" ALL or RUNNING
-- (the monitor writes the word in); a blocked session names the first session it waits for.
SELECT a.pid AS session_id, a.state AS status, a.usename AS user_name,
       COALESCE(host(a.client_addr), a.client_hostname, '') AS host, a.application_name AS program_name,
       a.query AS query_text, a.datname AS db_name, a.query_start AS start_time,
       date_trunc('second', now() - a.query_start) AS time_elapsed,
       (SELECT min(b) FROM unnest(pg_blocking_pids(a.pid)) AS b) AS blocking_session_id,
       a.wait_event_type || ': ' || a.wait_event AS wait_type,
       floor(extract(epoch FROM now() - a.query_start))::bigint AS time_elapsed_in_seconds
  FROM pg_stat_activity a
 WHERE a.backend_type = 'client backend' AND ('$FILTER_TYPE$' = 'ALL' OR a.state NOT IN ('idle'))
 ORDER BY a.pid
