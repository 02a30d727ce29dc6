// The table dialog of PostgreSQL: a new table with its columns (the create box or "New Table..."
// of a schema), or columns added to an existing one ("Properties..." of a table).
uses 'Common\NameCheck.pas', 'Common\TableSql.pas';

function ComposeSQL: string;
begin
  Result := '';
  if not fmNameCheck.IsValidName(Trim(edName.Text)) then
    ShowMessage('A table name is made of ' + fmNameCheck.Rule + '.')
  else if Context.IsCreate then
    Result := CreateTableSql(Context.SchemaName, Trim(edName.Text), memColumns.Lines, Connection.DBType)
  else if Trim(memColumns.Lines.Text) <> '' then
    Result := AddColumnsSql(Context.SchemaName, Trim(edName.Text), memColumns.Lines, Connection.DBType);
end;

procedure fmTableShow(Sender: TObject);
begin
  edName.ReadOnly := not Context.IsCreate;
end;

begin
  if Context.IsCreate then
    fmTable.Caption := 'New table in ' + Context.SchemaName
  else
  begin
    fmTable.Caption := 'Table ' + Context.SchemaName + '.' + Context.ObjectName;
    edName.Text := Context.ObjectName;
    lbColumns.Caption := 'Columns to add (name and type, one a line):';
  end;
end.
