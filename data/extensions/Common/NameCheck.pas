// The name rule of the table dialogs, with the form that states it (a form unit: the dialogs
// reach it as fmNameCheck and its rule as fmNameCheck.Rule).

function GetRule: string;
begin
  Result := lbRule.Caption;
end;

function IsValidName(const Name: string): Boolean;
var
  i: Integer;
begin
  Result := Name <> '';
  for i := 1 to Length(Name) do
    if not (((Name[i] >= 'A') and (Name[i] <= 'Z')) or ((Name[i] >= 'a') and (Name[i] <= 'z')) or
      ((Name[i] >= '0') and (Name[i] <= '9')) or (Name[i] = '_')) then
      Result := False;
end;

begin
end.
