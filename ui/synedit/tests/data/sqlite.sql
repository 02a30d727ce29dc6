select `a`, [b] from sqlite_master; -- tail
pragma table_info('t');
select x'AB', 1e10;
