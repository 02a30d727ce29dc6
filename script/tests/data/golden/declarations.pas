// Declarations: constants and constant expressions, typed constants, enumerations and
// subranges, type aliases, initialised globals, forward declarations, shadowing of a
// global by a local, and Boolean operators that stop at the first decisive operand.
uses SysUtils;

const
  Width = 8;
  Height = Width * 2 + 1;
  Greeting = 'Hi' + ', ' + 'there';
  Ratio = Height / 4;
  Flag = (Width > 5) and (Height < 100);

type
  TSuit = (Clubs, Diamonds, Hearts, Spades);
  TRank = 1..13;
  TName = string;

var
  Level: Integer = 7;
  Calls: Integer = 0;
  Title: TName = 'global';

function IsEven(N: Integer): Boolean; forward;

function IsOdd(N: Integer): Boolean;
begin
  if N = 0 then Result := False else Result := IsEven(N - 1);
end;

function IsEven(N: Integer): Boolean;
begin
  if N = 0 then Result := True else Result := IsOdd(N - 1);
end;

function Touch(V: Boolean): Boolean;
begin
  Inc(Calls);
  Result := V;
end;

procedure Shadow;
var Title: string;
begin
  Title := 'local';
  WriteLn('inside: ', Title);
end;

var
  S: TSuit;
  R: TRank;
  C: Char;
  B: Boolean;
begin
  WriteLn('consts: ', Width, ' ', Height, ' ', Greeting, ' ', FloatToStr(Ratio), ' ', Flag);
  WriteLn('globals: ', Level, ' ', Title);
  Shadow;
  WriteLn('after: ', Title);
  WriteLn('mutual: ', IsEven(10), ' ', IsOdd(7), ' ', IsEven(3));
  S := Hearts;
  WriteLn('enum: ', Ord(S), ' ', Ord(Succ(S)), ' ', Ord(Pred(S)), ' ', S > Diamonds, ' ', Ord(High(TSuit)), ' ', Ord(Low(TSuit)));
  R := 12;
  Inc(R);
  WriteLn('subrange: ', R, ' ', High(TRank), ' ', Low(TRank));
  C := 'a';
  C := Chr(Ord(C) + 2);
  WriteLn('char math: ', C, ' ', Succ(C), ' ', C < 'd', ' ', UpperCase(C));
  Calls := 0;
  B := Touch(False) and Touch(True);
  WriteLn('and stops: ', B, ' ', Calls);
  Calls := 0;
  B := Touch(True) or Touch(False);
  WriteLn('or stops: ', B, ' ', Calls);
  Calls := 0;
  B := Touch(True) and Touch(True) and Touch(False) and Touch(True);
  WriteLn('chain: ', B, ' ', Calls);
  B := not (Level > 5) xor True;
  WriteLn('xor: ', B);
end.
