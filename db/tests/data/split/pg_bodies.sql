/* A header /* with a nested comment; */ still inside the outer one; */
drop table if exists qv_split_log cascade;
drop table if exists qv_split cascade;
create table qv_split(id int, t text);
create table qv_split_log(id int, note text);
create or replace function qv_split_f(a int) returns int language plpgsql as $$
begin
  -- a comment inside the body; with a quote ' that ends nothing
  return a + 1;
end $$;
create or replace function qv_split_g() returns text language plpgsql as $body$
declare s text := 'it''s; $$ is no end here';
begin
  return s || $q$it's; $q$;
end
$body$;
create or replace function qv_split_h(a int) returns int language sql
begin atomic
  select case when a > 0 then a * 2 else 0 end;
end;
create or replace procedure qv_split_p(a int) language sql
begin atomic
  insert into qv_split values (a, 'from the procedure;');
  insert into qv_split_log values (a, 'procedure');
end;
create rule qv_split_r as on insert to qv_split where new.id < 100 do also (
  insert into qv_split_log values (new.id, 'rule one;');
  insert into qv_split_log values (new.id, 'rule two')
);
insert into qv_split values (1, E'it\'s; still the literal');
insert into qv_split values (qv_split_f(1), 'c:\');
set standard_conforming_strings = off;
insert into qv_split values (3, 'don\'t; split here');
set standard_conforming_strings = on;
call qv_split_p(qv_split_h(2));
select count(*) from qv_split_log;
