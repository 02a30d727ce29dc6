-- The source of the PostgreSQL compare: every kind of difference against pg_trg.sql.
CREATE SCHEMA app;
CREATE SCHEMA "Sales Dept";
CREATE SEQUENCE app.ticket_seq START WITH 100 INCREMENT BY 5;
CREATE FUNCTION app.touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.changed := now(); RETURN NEW; END $$;
CREATE FUNCTION app.total(a integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT a * 2 $$;
CREATE FUNCTION app.total(a integer, b integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT a + b $$;
CREATE PROCEDURE app.cleanup(days integer) LANGUAGE plpgsql AS $$ BEGIN DELETE FROM app.orders WHERE id < days; END $$;
CREATE TABLE app.customers (
    id serial PRIMARY KEY,
    name varchar(100) NOT NULL,
    "E-mail" text,
    created timestamp DEFAULT now(),
    last_order integer,
    status integer DEFAULT 0 NOT NULL
);
CREATE TABLE app.orders (
    id integer NOT NULL,
    customer_id integer NOT NULL,
    amount numeric(12,2) CHECK (amount >= 0),
    changed timestamp,
    CONSTRAINT orders_pk PRIMARY KEY (id),
    CONSTRAINT orders_customer_fk FOREIGN KEY (customer_id) REFERENCES app.customers(id)
);
ALTER TABLE app.customers ADD CONSTRAINT customers_last_order_fk FOREIGN KEY (last_order) REFERENCES app.orders(id);
CREATE INDEX orders_by_customer ON app.orders (customer_id, amount DESC);
CREATE UNIQUE INDEX customers_name_ux ON app.customers (lower(name));
CREATE TRIGGER orders_touch BEFORE UPDATE ON app.orders FOR EACH ROW EXECUTE FUNCTION app.touch();
CREATE TABLE app."Ünïcode ""Quoted"" Table" (
    "Ключ" integer PRIMARY KEY,
    "Mixed Case" text NOT NULL,
    note text CHECK (note <> '')
);
CREATE VIEW app.v_orders AS SELECT o.id, o.amount, c.name FROM app.orders o JOIN app.customers c ON c.id = o.customer_id;
CREATE VIEW app.v_big_orders AS SELECT id, amount FROM app.v_orders WHERE amount > 100;
CREATE VIEW app.a_first AS SELECT id FROM app.v_big_orders;
CREATE TABLE "Sales Dept"."Q1 Targets" (region text PRIMARY KEY, target numeric(14,2));
CREATE TABLE public.plain (a integer, b text);
-- A table rebuilt for a retyped column whose key to a table later in the tree is the same.
CREATE TABLE app.zones (id integer PRIMARY KEY);
CREATE TABLE app.branches (id integer PRIMARY KEY, code integer, zone_id integer REFERENCES app.zones(id));
