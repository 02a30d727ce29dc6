CREATE TABLE [shop].[empty] (
	[e] int
)
GO

TRUNCATE TABLE [shop].[empty]
GO

CREATE TABLE [shop].[parent] (
	[id] int,
	[name] varchar(12),
	PRIMARY KEY ([id])
)
GO

/* shop.parent */

INSERT INTO [shop].[parent] ([id],[name])
VALUES (0, 'o''emxep');

INSERT INTO [shop].[parent] ([id],[name])
VALUES (1, 'o''ZGldrS');

INSERT INTO [shop].[parent] ([id],[name])
VALUES (2, 'o''tRbe');

GO


/* shop.empty */

GO


