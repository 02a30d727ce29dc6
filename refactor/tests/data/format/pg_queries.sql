-- orders of the last month, per customer
with recent as (select customer_id, sum(amount) as total from orders where created > now() - interval '30 days' group by customer_id)
select c.name, r.total, rank() over (partition by c.region order by r.total desc) as rnk
from customers c join recent r on r.customer_id = c.id
where c.active and r.total > 100
order by rnk;

create table public.items (id serial primary key, name text not null, price numeric(10,2) default 0);

insert into items (name, price) values ('a', 1.5), ('b''s', 2), (E'c\n', 3);

update items set price = price * 1.1, name = upper(name) where id in (select item_id from sales where qty>10);

create function add(a integer, b integer) returns integer as $$
  select a + b;
$$ language sql;

delete from items where price between 0 and 1 and name like 'x%';
