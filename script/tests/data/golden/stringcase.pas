{$mode objfpc}{$H+}{$modeswitch unicodestrings}
// A case over strings. Free Pascal takes it in its own mode only (the Delphi modes refuse it),
// hence the directive above, which our dialect reads as a comment; strings stay UTF-16.
uses SysUtils;

function Kind(const S: string): string;
begin
  case S of
    'select', 'SELECT': Result := 'query';
    'insert', 'update', 'delete': Result := 'change';
    '': Result := 'empty';
    'a'..'c': Result := 'early';
  else
    Result := 'other';
  end;
end;

function Verb(const Word: string): Integer;
begin
  case LowerCase(Word) of
    'create': Result := 1;
    'alter': Result := 2;
    'drop': Result := 3;
  else
    Result := 0;
  end;
end;

var
  W: string;
begin
  WriteLn(Kind('select'), ' ', Kind('SELECT'), ' ', Kind('Select'), ' ', Kind('update'), ' ', Kind(''));
  WriteLn(Kind('b'), ' ', Kind('bz'), ' ', Kind('c'), ' ', Kind('cc'), ' ', Kind('drop'));
  WriteLn(Verb('CREATE'), Verb('Alter'), Verb('drop'), Verb('grant'));
end.
