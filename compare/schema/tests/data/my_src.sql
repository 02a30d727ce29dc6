-- The source of the MariaDB compare: every kind of difference against my_trg.sql.
CREATE TABLE customers (
    id int NOT NULL AUTO_INCREMENT,
    name varchar(100) NOT NULL,
    `E-mail` varchar(200) DEFAULT NULL,
    created datetime DEFAULT current_timestamp(),
    last_order int DEFAULT NULL,
    status int NOT NULL DEFAULT 0,
    PRIMARY KEY (id),
    UNIQUE KEY customers_name_ux (name)
) ENGINE=InnoDB;
CREATE TABLE orders (
    id int NOT NULL,
    customer_id int NOT NULL,
    amount decimal(12,2) CHECK (amount >= 0),
    changed datetime,
    PRIMARY KEY (id),
    KEY orders_by_customer (customer_id, amount),
    CONSTRAINT orders_customer_fk FOREIGN KEY (customer_id) REFERENCES customers (id)
) ENGINE=InnoDB;
ALTER TABLE customers ADD CONSTRAINT customers_last_order_fk FOREIGN KEY (last_order) REFERENCES orders (id);
CREATE TABLE `Ünïcode ``Quoted`` Table` (`Ключ` int PRIMARY KEY, `Mixed Case` text NOT NULL) ENGINE=InnoDB;
CREATE TRIGGER orders_touch BEFORE UPDATE ON orders FOR EACH ROW SET NEW.changed = NOW();
CREATE FUNCTION total(a int) RETURNS int DETERMINISTIC RETURN a * 2;
CREATE VIEW v_orders AS SELECT o.id, o.amount, c.name FROM orders o JOIN customers c ON c.id = o.customer_id;
CREATE VIEW v_big_orders AS SELECT id, amount FROM v_orders WHERE amount > 100;
CREATE VIEW a_first AS SELECT id FROM v_big_orders;
