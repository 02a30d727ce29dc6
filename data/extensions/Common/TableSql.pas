// The statements of the table dialogs, shared by every database kind (taken in as text by the
// units that name it): quoting a name, a column list from the lines of a memo, CREATE TABLE and
// the columns an ALTER TABLE adds.

function QuoteIdent(const Name: string; Kind: TDbType): string;
begin
  if Kind = dbMySql then
    Result := '`' + StringReplace(Name, '`', '``', [rfReplaceAll]) + '`'
  else
    Result := '"' + StringReplace(Name, '"', '""', [rfReplaceAll]) + '"';
end;

function QualifiedName(const Schema, Name: string; Kind: TDbType): string;
begin
  Result := QuoteIdent(Name, Kind);
  if (Schema <> '') and (Kind <> dbSqlite) then Result := QuoteIdent(Schema, Kind) + '.' + Result;
end;

// "name type ..." per line: the name quoted, the rest as written; blank lines left out.
function ColumnDefs(Lines: TStrings; Kind: TDbType; const Prefix, Separator: string): string;
var
  i, p: Integer;
  line: string;
begin
  Result := '';
  for i := 0 to Lines.Count - 1 do
  begin
    line := Trim(Lines[i]);
    if line = '' then Continue;
    p := Pos(' ', line);
    if p = 0 then p := Length(line) + 1;
    if Result <> '' then Result := Result + Separator;
    Result := Result + Prefix + QuoteIdent(Copy(line, 1, p - 1), Kind) + Copy(line, p, Length(line));
  end;
end;

function CreateTableSql(const Schema, Name: string; Lines: TStrings; Kind: TDbType): string;
begin
  Result := 'CREATE TABLE ' + QualifiedName(Schema, Name, Kind) + ' (' + #13#10 +
    ColumnDefs(Lines, Kind, '  ', ',' + #13#10) + #13#10 + ')';
end;

// One statement per column where the kind adds one column at a time.
function AddColumnsSql(const Schema, Name: string; Lines: TStrings; Kind: TDbType): string;
var
  head: string;
begin
  head := 'ALTER TABLE ' + QualifiedName(Schema, Name, Kind) + ' ADD COLUMN ';
  if Kind = dbSqlite then
    Result := ColumnDefs(Lines, Kind, head, ';' + #13#10)
  else
    Result := 'ALTER TABLE ' + QualifiedName(Schema, Name, Kind) + #13#10 +
      ColumnDefs(Lines, Kind, '  ADD COLUMN ', ',' + #13#10);
end;
