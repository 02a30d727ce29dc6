BEGIN
EXECUTE IMMEDIATE ('
CREATE TABLE "o''ne"."or""d''ers" (
	"i]d" bigint NOT NULL,
	"line" int NOT NULL,
	"customer" integer REFERENCES "o''ne"."customers"("id"),
	"code" varchar(20) UNIQUE,
	"total" numeric(10,2),
	PRIMARY KEY ("i]d", "line")
)');
EXCEPTION
	WHEN OTHERS THEN
		IF SQLCODE != -955 then
			RAISE;
		END IF;
END