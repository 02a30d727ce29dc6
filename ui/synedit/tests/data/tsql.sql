-- batch one
declare @n int = 0x1F, @m money = $12.50
set @n = @n + 1
/* a comment
   over lines */ print 'it''s' -- tail
select [my col], "q""x", sys.objects.name, information_schema.tables
from dbo.t where a in (select b from u) and c is not null
update t set a = case when b > 1 then 2 else 3 end where id = @n
insert into t values (1, 2.5e3, N'x')
exec sp_help
go
create procedure p as
begin
  select 1
  update t set a = 1
end
GO 2
select 1abc ~ 1
