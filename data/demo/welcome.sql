-- Quorvane demo: this editor is attached to the demo database (SQLite).
-- Right-click for the Quorvane menu; the hot keys of the options work here.
-- Put the caret inside a statement to run or select it.
-- Type "select * from " and a letter or two: the tables that begin
-- with them are listed; arrows choose, Enter inserts, Esc closes.

select c.customer, c.country, c.orders, c.revenue
from customer_revenue c
order by c.revenue desc;

select p.sku, p.name, p.in_stock
from products p
where p.in_stock < 10;
