# the stock view
select `id`, `name` as n, case when qty > 0 then 'in stock' else "out" end as state from stock where qty >= 0 limit 10;
insert into stock(id, name, qty) values (1,'a',10),(2,'b',0);
update stock set qty=qty-1 where id=1;
select count(*) from stock s left join orders o on o.stock_id=s.id group by s.id having count(*)>1;
delimiter //
create procedure restock(in p_qty int, out p_done int)
begin
  declare v_left int default 0;
  declare v_name_of_item varchar(40);
  if p_qty > 0 then update stock set qty = qty + p_qty where qty < 5; else set p_done = 0; end if;
end//
delimiter ;
