select 1 from sysibm.sysdummy1;
--#SET TERMINATOR @
create procedure p()
begin
  declare v int;
  set v = :host;
end@
--#SET TERMINATOR ;
values current_date;
