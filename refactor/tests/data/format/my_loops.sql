delimiter $$
create procedure countdown(in p_from int)
begin
  declare i int default p_from;
  while i > 0 do set i = i - 1; end while;
  repeat set i = i + 1; until i >= 3 end repeat;
  lbl: loop if i > 5 then leave lbl; elseif i > 4 then set i = i + 2; else set i = i + 1; end if; end loop lbl;
  select i;
end$$
delimiter ;
