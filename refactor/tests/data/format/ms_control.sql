-- Control flow of a batch: bodies under IF, WHILE and ELSE, blocks, TRY and CATCH.
create procedure dbo.Restock @qty int, @minimum int = 5 as
begin
  set nocount on;
  declare @done int
  declare @productCount int
  set @done = 0
  if @qty <= 0 raiserror('bad quantity', 16, 1) else if @qty > 1000 print 'large'
  else begin
    while @done < @qty begin
      update dbo.Products set UnitsInStock = UnitsInStock + 1 where UnitsInStock < @minimum
      set @done = @done + 1
    end
  end
  begin try
    insert into dbo.Log (Msg) select 'restocked ' + cast(@done as varchar(10))
  end try
  begin catch
    select error_number() as Num, error_message() as Msg
  end catch
end
go
