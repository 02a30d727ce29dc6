SELECT name, 'DB', database_id FROM sys.databases WHERE state = 0
