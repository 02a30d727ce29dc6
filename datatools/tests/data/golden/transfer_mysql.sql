/* dst.copy */

CREATE TABLE IF NOT EXISTS `dst`.`copy` (
	`n` bigint,
	`t` varchar(40)
);

TRUNCATE TABLE `dst`.`copy`;

INSERT INTO `dst`.`copy` (`n`,`t`)
VALUES (1, 'it''s');

INSERT INTO `dst`.`copy` (`n`,`t`)
VALUES (2, NULL);

COMMIT;


