-- The target of the MariaDB compare, with rows that the synchronisation must keep.
CREATE TABLE customers (
    id int NOT NULL AUTO_INCREMENT,
    name varchar(50) NOT NULL,
    created datetime DEFAULT current_timestamp(),
    legacy_code char(3),
    last_order int DEFAULT NULL,
    PRIMARY KEY (id)
) ENGINE=InnoDB;
CREATE TABLE orders (
    id int NOT NULL,
    customer_id int NOT NULL,
    amount decimal(12,2) CHECK (amount >= 0),
    changed datetime,
    PRIMARY KEY (id),
    KEY orders_cust_idx (customer_id, amount),
    CONSTRAINT orders_customer_fk FOREIGN KEY (customer_id) REFERENCES customers (id)
) ENGINE=InnoDB;
CREATE TABLE obsolete (id int PRIMARY KEY, customer int, CONSTRAINT obsolete_fk FOREIGN KEY (customer) REFERENCES customers (id)) ENGINE=InnoDB;
CREATE FUNCTION total(a int) RETURNS int DETERMINISTIC RETURN a * 3;
CREATE FUNCTION gone() RETURNS int RETURN 1;
CREATE VIEW v_orders AS SELECT o.id, o.amount FROM orders o;
CREATE VIEW v_obsolete AS SELECT id FROM obsolete;
INSERT INTO customers (name, legacy_code) VALUES ('Ann', 'A01'), ('Bob', 'B02');
INSERT INTO orders VALUES (1, 1, 50, NULL), (2, 2, 150, NULL);
