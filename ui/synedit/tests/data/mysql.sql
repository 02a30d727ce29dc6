select `a b`, 'x\'y', "s" from t; # hash comment
DELIMITER $$
create procedure p()
begin
  select 1;
  select @v, @@version;
end$$
delimiter ;
select now();
