SELECT COALESCE(host(inet_server_addr()), 'localhost'), current_user, current_database(), current_schema()
