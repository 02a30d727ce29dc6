drop table if exists qv_split;
create table qv_split(id int, t mediumtext);
drop procedure if exists qv_split_p;
DELIMITER //
create procedure qv_split_p(a int)
begin
  insert into qv_split values (a, 'x;y'); # a comment; here
  insert into qv_split values (a + 1, "it\'s; \"quoted\"");
end //
DELIMITER ;
call qv_split_p(1);
insert into qv_split values (3, 'a\\'); -- a comment; here
insert into qv_split values (4, 2--1);
select count(*) from qv_split;
