SELECT username, 'SC' FROM all_users
