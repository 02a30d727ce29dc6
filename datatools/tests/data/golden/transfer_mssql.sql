/* dst.copy */

IF OBJECT_ID('[dst].[copy]') IS NULL
CREATE TABLE [dst].[copy] (
	[n] bigint,
	[t] varchar(40)
)
GO

TRUNCATE TABLE [dst].[copy]
GO

INSERT INTO [dst].[copy] ([n],[t])
VALUES (1, N'it''s');

INSERT INTO [dst].[copy] ([n],[t])
VALUES (2, NULL);

GO


