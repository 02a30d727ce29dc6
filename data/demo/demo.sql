-- The demo database that scripts/run.sh creates on first run: a small shop with customers,
-- products in categories, orders and their lines, payments, and views over them.
PRAGMA foreign_keys = ON;

CREATE TABLE categories (
  category_id   INTEGER PRIMARY KEY,
  name          TEXT NOT NULL UNIQUE,
  description   TEXT
);

CREATE TABLE products (
  product_id    INTEGER PRIMARY KEY,
  category_id   INTEGER NOT NULL REFERENCES categories(category_id),
  sku           TEXT NOT NULL UNIQUE,
  name          TEXT NOT NULL,
  unit_price    NUMERIC(10,2) NOT NULL CHECK (unit_price >= 0),
  in_stock      INTEGER NOT NULL DEFAULT 0,
  discontinued  INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX products_category ON products (category_id);

CREATE TABLE customers (
  customer_id   INTEGER PRIMARY KEY,
  first_name    TEXT NOT NULL,
  last_name     TEXT NOT NULL,
  email         TEXT UNIQUE,
  city          TEXT,
  country       TEXT NOT NULL DEFAULT 'US',
  created_at    TEXT NOT NULL DEFAULT (datetime('now'))
);
CREATE INDEX customers_name ON customers (last_name, first_name);

CREATE TABLE orders (
  order_id      INTEGER PRIMARY KEY,
  customer_id   INTEGER NOT NULL REFERENCES customers(customer_id),
  order_date    TEXT NOT NULL,
  status        TEXT NOT NULL DEFAULT 'new' CHECK (status IN ('new', 'paid', 'shipped', 'cancelled')),
  ship_city     TEXT
);
CREATE INDEX orders_customer ON orders (customer_id, order_date);

CREATE TABLE order_items (
  order_id      INTEGER NOT NULL REFERENCES orders(order_id) ON DELETE CASCADE,
  line_no       INTEGER NOT NULL,
  product_id    INTEGER NOT NULL REFERENCES products(product_id),
  quantity      INTEGER NOT NULL CHECK (quantity > 0),
  unit_price    NUMERIC(10,2) NOT NULL,
  PRIMARY KEY (order_id, line_no)
);

CREATE TABLE payments (
  payment_id    INTEGER PRIMARY KEY,
  order_id      INTEGER NOT NULL REFERENCES orders(order_id),
  paid_at       TEXT NOT NULL,
  amount        NUMERIC(10,2) NOT NULL,
  method        TEXT NOT NULL CHECK (method IN ('card', 'transfer', 'cash'))
);

CREATE VIEW order_totals AS
  SELECT o.order_id, o.customer_id, o.order_date, o.status,
         SUM(i.quantity * i.unit_price) AS total
  FROM orders o JOIN order_items i ON i.order_id = o.order_id
  GROUP BY o.order_id, o.customer_id, o.order_date, o.status;

CREATE VIEW customer_revenue AS
  SELECT c.customer_id, c.first_name || ' ' || c.last_name AS customer, c.country,
         COUNT(t.order_id) AS orders, COALESCE(SUM(t.total), 0) AS revenue
  FROM customers c LEFT JOIN order_totals t ON t.customer_id = c.customer_id AND t.status <> 'cancelled'
  GROUP BY c.customer_id, customer, c.country;

CREATE VIEW low_stock AS
  SELECT p.sku, p.name, c.name AS category, p.in_stock
  FROM products p JOIN categories c ON c.category_id = p.category_id
  WHERE p.discontinued = 0 AND p.in_stock < 10;

INSERT INTO categories VALUES
  (1, 'Beverages', 'Coffee, tea and soft drinks'),
  (2, 'Bakery', 'Bread and pastries'),
  (3, 'Dairy', 'Milk, cheese and yoghurt'),
  (4, 'Produce', 'Fruit and vegetables');

INSERT INTO products VALUES
  (1, 1, 'BEV-ESP', 'Espresso beans 1 kg', 18.50, 42, 0),
  (2, 1, 'BEV-GRT', 'Green tea, 50 bags', 6.20, 8, 0),
  (3, 1, 'BEV-LEM', 'Lemonade 1 l', 2.40, 120, 0),
  (4, 2, 'BAK-SOU', 'Sourdough loaf', 4.90, 15, 0),
  (5, 2, 'BAK-CRO', 'Butter croissant', 1.60, 4, 0),
  (6, 3, 'DAI-MLK', 'Whole milk 1 l', 1.10, 60, 0),
  (7, 3, 'DAI-CHE', 'Aged cheddar 200 g', 5.75, 9, 0),
  (8, 4, 'PRO-APL', 'Apples 1 kg', 3.30, 80, 0),
  (9, 4, 'PRO-AVO', 'Avocado', 1.90, 0, 1);

INSERT INTO customers (customer_id, first_name, last_name, email, city, country, created_at) VALUES
  (1, 'Ada', 'Moreno', 'ada.moreno@example.com', 'Austin', 'US', '2025-01-12 09:14:00'),
  (2, 'Bruno', 'Keller', 'bruno.keller@example.com', 'Zurich', 'CH', '2025-02-03 17:40:00'),
  (3, 'Chiara', 'Rossi', 'chiara.rossi@example.com', 'Turin', 'IT', '2025-02-21 11:02:00'),
  (4, 'Dev', 'Patel', 'dev.patel@example.com', 'Leeds', 'GB', '2025-03-08 14:25:00'),
  (5, 'Emma', 'Lindqvist', 'emma.lindqvist@example.com', 'Uppsala', 'SE', '2025-04-30 08:51:00');

INSERT INTO orders VALUES
  (1001, 1, '2025-05-02', 'shipped', 'Austin'),
  (1002, 2, '2025-05-03', 'paid', 'Zurich'),
  (1003, 1, '2025-05-10', 'new', 'Austin'),
  (1004, 3, '2025-05-11', 'shipped', 'Turin'),
  (1005, 4, '2025-05-15', 'cancelled', 'Leeds'),
  (1006, 5, '2025-05-18', 'paid', 'Uppsala');

INSERT INTO order_items VALUES
  (1001, 1, 1, 2, 18.50), (1001, 2, 6, 6, 1.10),
  (1002, 1, 4, 1, 4.90), (1002, 2, 5, 4, 1.60), (1002, 3, 7, 1, 5.75),
  (1003, 1, 3, 12, 2.40),
  (1004, 1, 2, 3, 6.20), (1004, 2, 8, 2, 3.30),
  (1005, 1, 1, 1, 18.50),
  (1006, 1, 7, 2, 5.75), (1006, 2, 4, 2, 4.90), (1006, 3, 6, 3, 1.10);

INSERT INTO payments VALUES
  (1, 1001, '2025-05-02 10:00:00', 43.60, 'card'),
  (2, 1002, '2025-05-03 18:12:00', 17.05, 'transfer'),
  (3, 1004, '2025-05-11 12:30:00', 25.20, 'card'),
  (4, 1006, '2025-05-18 09:05:00', 24.60, 'cash');
