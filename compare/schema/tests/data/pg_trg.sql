-- The target of the PostgreSQL compare, with rows that the synchronisation must keep.
CREATE SCHEMA app;
CREATE SCHEMA legacy;
CREATE TABLE legacy.old_stuff (x integer);
CREATE SEQUENCE app.ticket_seq START WITH 1;
CREATE SEQUENCE app.unused_seq;
CREATE FUNCTION app.total(a integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT a * 3 $$;
CREATE FUNCTION app.gone() RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$;
CREATE TABLE app.customers (
    id serial PRIMARY KEY,
    name varchar(50) NOT NULL,
    created timestamp DEFAULT now(),
    legacy_code char(3),
    last_order integer
);
CREATE TABLE app.orders (
    id integer NOT NULL,
    customer_id integer NOT NULL,
    amount numeric(12,2) CHECK (amount >= 0),
    changed timestamp,
    CONSTRAINT orders_pkey PRIMARY KEY (id),
    CONSTRAINT orders_customer_fk FOREIGN KEY (customer_id) REFERENCES app.customers(id)
);
CREATE INDEX orders_cust_idx ON app.orders (customer_id, amount DESC);
CREATE TABLE app.obsolete (id integer PRIMARY KEY, customer integer REFERENCES app.customers(id));
CREATE VIEW app.v_orders AS SELECT o.id, o.amount FROM app.orders o;
CREATE VIEW app.v_obsolete AS SELECT id FROM app.obsolete;
CREATE TABLE public.plain (a integer, b text);
CREATE TABLE app.zones (id integer PRIMARY KEY);
CREATE TABLE app.branches (id integer PRIMARY KEY, code smallint, zone_id integer REFERENCES app.zones(id));
INSERT INTO app.zones VALUES (7);
INSERT INTO app.branches VALUES (1, 10, 7);
INSERT INTO app.customers (name, legacy_code) VALUES ('Ann', 'A01'), ('Bob', 'B02');
INSERT INTO app.orders VALUES (1, 1, 50, NULL), (2, 2, 150, NULL);
