-- Two schemas of one database for the PostgreSQL compare: "Src Schema" is the source, tgt the
-- target (with rows the synchronisation must keep).
CREATE SCHEMA "Src Schema";
CREATE SCHEMA tgt;
CREATE FUNCTION "Src Schema".touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN NEW.note := upper(NEW.note); RETURN NEW; END $$;
CREATE FUNCTION "Src Schema".area(r double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT pi() * r * r $$;
CREATE FUNCTION "Src Schema".area(w double precision, h double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT w * h $$;
CREATE TABLE "Src Schema".parent (id integer PRIMARY KEY, "Name" text NOT NULL, code varchar(20), added date, note text);
CREATE TABLE "Src Schema".child (id integer CONSTRAINT child_key PRIMARY KEY, parent_id integer REFERENCES "Src Schema".parent(id), qty integer CHECK (qty > 0));
CREATE INDEX child_by_parent ON "Src Schema".child (parent_id);
CREATE TRIGGER parent_note BEFORE INSERT ON "Src Schema".parent FOR EACH ROW EXECUTE FUNCTION "Src Schema".touch();
CREATE TABLE "Src Schema"."Größe ""x""" (k integer PRIMARY KEY);
CREATE VIEW "Src Schema".v1 AS SELECT id, "Name" FROM "Src Schema".parent;
CREATE VIEW "Src Schema".v2 AS SELECT id FROM "Src Schema".v1 WHERE id > 1;

CREATE FUNCTION tgt.area(r double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT 3.14 * r * r $$;
CREATE FUNCTION tgt.old_fn() RETURNS integer LANGUAGE sql AS $$ SELECT 1 $$;
CREATE TABLE tgt.parent (id integer PRIMARY KEY, code varchar(10), "Name" text NOT NULL, dropped_col text);
CREATE TABLE tgt.child (id integer CONSTRAINT child_pkey PRIMARY KEY, parent_id integer, qty integer CHECK (qty > 0));
CREATE TABLE tgt.extra (x integer);
CREATE VIEW tgt.v1 AS SELECT id FROM tgt.parent;
INSERT INTO tgt.parent VALUES (1, 'A', 'one', 'x'), (2, 'B', 'two', 'y');
