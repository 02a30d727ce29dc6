select top 10 [Order ID], o.CustomerID from dbo.Orders o where o.Freight > 10
go
update dbo.Orders set Freight = 0 where [Order ID] = 1
select @@rowcount
GO
