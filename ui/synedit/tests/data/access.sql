select [a], iif(x, 1, 2) from t where d = #1/1/2000#;
create table x (a counter)
select 1
