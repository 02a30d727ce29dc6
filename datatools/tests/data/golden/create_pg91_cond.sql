CREATE TABLE IF NOT EXISTS "shop"."orders" (
	"id" bigint NOT NULL,
	"line" int NOT NULL,
	"customer" integer REFERENCES "shop"."customers"("id"),
	"code" varchar(20) UNIQUE,
	"total" numeric(10,2),
	PRIMARY KEY ("id", "line")
)