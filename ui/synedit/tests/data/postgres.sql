create function f(a int) returns int as $body$
begin
  return a + $1; -- param
end;
$body$ language plpgsql;
select 'str', "Quoted""Name", 1.5e-3::numeric from pg_catalog.pg_class;
/* multi
line */ select 2;
