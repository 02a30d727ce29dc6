IF NOT EXISTS ( SELECT 1
	FROM sysobjects o LEFT JOIN sysusers s ON s.uid = o.uid
	WHERE o.type='U' AND o.name = 'orders' AND s.name = 'shop')
BEGIN
EXEC('
CREATE TABLE shop.orders (
	id bigint NOT NULL,
	line int NOT NULL,
	customer integer REFERENCES shop.customers(id),
	code varchar(20) UNIQUE,
	total numeric(10,2),
	PRIMARY KEY (id, line)
)')
END