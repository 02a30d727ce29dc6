create table log(id integer, msg text);
create trigger t_ins after insert on t for each row when new.a > 0 begin insert into log values(new.a, 'added'); update t set b = upper(b) where a = new.a; end;
begin transaction;
insert into t values(2, 'two');
commit;
