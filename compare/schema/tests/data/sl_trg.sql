-- The target of the SQLite compare, with rows that the synchronisation must keep.
CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(50) NOT NULL, created TEXT DEFAULT CURRENT_TIMESTAMP,
                        legacy_code CHAR(3));
CREATE TABLE orders (id INTEGER NOT NULL CONSTRAINT orders_pkey PRIMARY KEY,
                     customer_id INTEGER NOT NULL REFERENCES customers(id),
                     amount NUMERIC(12,2) CHECK (amount >= 0), changed TEXT);
CREATE INDEX orders_cust_idx ON orders (customer_id, amount DESC);
CREATE TABLE obsolete (id INTEGER PRIMARY KEY);
CREATE VIEW v_orders AS SELECT o.id, o.amount FROM orders o;
CREATE VIEW v_obsolete AS SELECT id FROM obsolete;
INSERT INTO customers (name, legacy_code) VALUES ('Ann', 'A01'), ('Bob', 'B02');
INSERT INTO orders VALUES (1, 1, 50, NULL), (2, 2, 150, NULL);
