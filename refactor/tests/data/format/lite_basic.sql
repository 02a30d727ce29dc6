create table t(a integer primary key, b text);
insert into t values(1,'one');
select a,b from t where b is not null and a<>2 order by a desc limit 5;
select [b] from t union select `b` from t;
