create or replace function bump(p_id integer) returns integer language plpgsql as $$
declare
  v_qty integer;
begin
  select qty into v_qty from items where id = p_id for update;
  if v_qty is null then raise exception 'no item %', p_id; elsif v_qty > 100 then v_qty := 100; else v_qty := v_qty + 1; end if;
  for i in 1..3 loop v_qty := v_qty + i; end loop;
  while v_qty > 200 loop v_qty := v_qty - 10; end loop;
  update items set qty = v_qty where id = p_id;
  return v_qty;
exception when unique_violation then return -1;
end;
$$;
do $body$ begin perform bump(1); end $body$;
create function plus(a integer, b integer) returns integer as $$ select a + b $$ language sql;
