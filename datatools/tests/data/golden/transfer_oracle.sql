/* dst.copy */

BEGIN
EXECUTE IMMEDIATE ('
CREATE TABLE "dst"."copy" (
	"n" bigint,
	"t" varchar(40)
)');
EXCEPTION
	WHEN OTHERS THEN
		IF SQLCODE != -955 then
			RAISE;
		END IF;
END;
/

TRUNCATE TABLE "dst"."copy";
/

INSERT INTO "dst"."copy" ("n","t")
VALUES (1, N'it''s');

INSERT INTO "dst"."copy" ("n","t")
VALUES (2, NULL);

COMMIT;


