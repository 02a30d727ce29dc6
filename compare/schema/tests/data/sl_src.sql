-- The source of the SQLite compare: every kind of difference against sl_trg.sql.
CREATE TABLE customers (id INTEGER PRIMARY KEY, name VARCHAR(100) NOT NULL, "E-mail" TEXT,
                        created TEXT DEFAULT CURRENT_TIMESTAMP, status INTEGER NOT NULL DEFAULT 0);
CREATE TABLE orders (id INTEGER NOT NULL CONSTRAINT orders_pk PRIMARY KEY,
                     customer_id INTEGER NOT NULL REFERENCES customers(id),
                     amount NUMERIC(12,2) CHECK (amount >= 0), changed TEXT);
CREATE INDEX orders_by_customer ON orders (customer_id, amount DESC);
CREATE TRIGGER orders_touch AFTER UPDATE OF amount ON orders
BEGIN
    UPDATE orders SET changed = CURRENT_TIMESTAMP WHERE id = NEW.id;
END;
CREATE TABLE "Ünïcode ""Quoted"" Table" ("Ключ" INTEGER PRIMARY KEY, "Mixed Case" TEXT NOT NULL);
CREATE VIEW v_orders AS SELECT o.id, o.amount, c.name FROM orders o JOIN customers c ON c.id = o.customer_id;
CREATE VIEW v_big AS SELECT id, amount FROM v_orders WHERE amount > 100;
CREATE VIEW a_first AS SELECT id FROM v_big;
