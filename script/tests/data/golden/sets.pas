// Sets: of an enumeration and of small integers; constructors with ranges, membership,
// union, difference, intersection, subset tests, Include and Exclude.
uses SysUtils;

type
  TDay = (Mon, Tue, Wed, Thu, Fri, Sat, Sun);
  TDays = set of TDay;
  TDigits = set of 0..9;

function DaysText(const D: TDays): string;
var K: TDay;
begin
  Result := '';
  for K := Mon to Sun do
    if K in D then Result := Result + IntToStr(Ord(K));
  Result := '[' + Result + ']';
end;

function DigitsText(const D: TDigits): string;
var K: Integer;
begin
  Result := '';
  for K := 0 to 9 do
    if K in D then Result := Result + IntToStr(K);
  Result := '{' + Result + '}';
end;

var
  Work, Weekend, All, Some: TDays;
  Odd, Small: TDigits;
  D: TDay;
  I: Integer;
begin
  Work := [Mon..Fri];
  Weekend := [Sat, Sun];
  All := Work + Weekend;
  WriteLn('work ', DaysText(Work), ' weekend ', DaysText(Weekend), ' all ', DaysText(All));
  WriteLn('minus ', DaysText(All - [Mon, Sun]), ' times ', DaysText(All * [Fri, Sat]));
  WriteLn('in ', Wed in Work, ' ', Sat in Work, ' ', Sun in Weekend);
  WriteLn('subset ', Weekend <= All, ' ', All <= Weekend, ' superset ', All >= Work, ' equal ', Work = [Mon, Tue, Wed, Thu, Fri], ' ', Work <> All);
  Some := [];
  Include(Some, Tue);
  Include(Some, Thu);
  Include(Some, Tue);
  WriteLn('include ', DaysText(Some));
  Exclude(Some, Tue);
  Exclude(Some, Sun);
  WriteLn('exclude ', DaysText(Some));
  WriteLn('empty ', DaysText([]), ' ', Some = [], ' ', [] = Some - Some);
  Odd := [1, 3, 5, 7, 9];
  Small := [0..4];
  WriteLn('digits ', DigitsText(Odd + Small), ' ', DigitsText(Odd * Small), ' ', DigitsText(Small - Odd));
  I := 0;
  for D := Mon to Sun do
    if D in [Tue, Thu..Sat] then Inc(I);
  WriteLn('counted ', I);
  I := 7;
  WriteLn('literal membership ', I in [1..5, 7], ' ', 6 in [1..5, 7]);
  D := Wed;
  WriteLn('variable range ', D in [Mon..D], ' ', Sun in [Mon..D]);
end.
