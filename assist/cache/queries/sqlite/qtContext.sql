SELECT 'local', 'sqlite', 'noDB', 'main'
