-- Press F5: the script runs on the background worker, statement by
-- statement; the Messages pane lists what each one did and shows the
-- summary in its status bar. Line 8 names a table that does not exist:
-- its error is listed, and the statements after it still run.
CREATE TEMP TABLE top_products AS
  SELECT product_id, name, unit_price FROM products LIMIT 5;
SELECT name, unit_price FROM top_products;
SELECT * FROM no_such_table;
UPDATE top_products SET unit_price = unit_price * 0.9;
SELECT count(*) AS customers FROM customers;
