-- ALL_USERS has no row for PUBLIC, the owner of the public synonyms: it is added, so they load.
SELECT username, 'SC' FROM all_users
UNION ALL
SELECT 'PUBLIC', 'SC' FROM dual
