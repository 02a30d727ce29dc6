// A command of every object menu: the number of rows of the table or view, in a message.
var
  name: string;
begin
  name := Context.ObjectName;
  if (Context.SchemaName <> '') and (Connection.DBType <> dbSqlite) then name := Context.SchemaName + '.' + name;
  if Context.ObjectName = '' then
    ShowMessage('Select a table or a view.')
  else if Connection.Execute('SELECT COUNT(*) FROM ' + name) then
    ShowMessage(Context.ObjectName + ': ' + VarToStr(Connection.DataTables[0].Cells[0, 0]) + ' rows')
  else
    ShowMessage(Connection.LastError);
end.
