-- Press F5: the query runs and its rows fill the grid below; the
-- Messages tab beside it has the summary. Click a column's header to
-- sort by it.
SELECT o.order_id, c.first_name || ' ' || c.last_name AS customer,
       o.order_date, o.status, o.ship_city
FROM orders o
JOIN customers c ON c.customer_id = o.customer_id
ORDER BY o.order_date DESC;
