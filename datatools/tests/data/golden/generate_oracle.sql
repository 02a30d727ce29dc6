CREATE TABLE "shop"."empty" (
	"e" int
);
/

TRUNCATE TABLE "shop"."empty";
/

CREATE TABLE "shop"."parent" (
	"id" int,
	"name" varchar(12),
	PRIMARY KEY ("id")
);
/

/* shop.parent */

INSERT INTO "shop"."parent" ("id","name")
VALUES (0, 'o''emxep');

INSERT INTO "shop"."parent" ("id","name")
VALUES (1, 'o''ZGldrS');

INSERT INTO "shop"."parent" ("id","name")
VALUES (2, 'o''tRbe');

COMMIT;


/* shop.empty */

COMMIT;


