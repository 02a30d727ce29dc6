// Strings: UTF-16 characters counted from 1, copies on write, the run-time library's text
// functions and comparisons.
uses SysUtils;

function Reverse(const S: string): string;
var I: Integer;
begin
  Result := '';
  for I := Length(S) downto 1 do Result := Result + S[I];
end;

var
  S, T, U: string;
  C: Char;
  I, N: Integer;
begin
  S := 'Hello';
  T := S;
  T[1] := 'J';
  WriteLn(S, ' ', T);
  S := S + ', ' + 'world' + '!';
  WriteLn(S, ' has ', Length(S), ' characters');
  WriteLn('copy: ', Copy(S, 8, 5), '|', Copy(S, 100, 2), '|', Copy(S, 12, 100));
  WriteLn('pos: ', Pos('world', S), ' ', Pos('xyz', S), ' ', Pos('l', S));
  U := S;
  Delete(U, 6, 7);
  WriteLn('delete: ', U);
  Insert(' there', U, 6);
  WriteLn('insert: ', U);
  WriteLn('upper: ', UpperCase(S), ' lower: ', LowerCase(S));
  WriteLn('trim: [', Trim('  padded  '), '] [', TrimLeft('  l'), '] [', TrimRight('r  '), ']');
  WriteLn('replace: ', StringReplace('a-b-c-d', '-', '+', [rfReplaceAll]));
  WriteLn('replace once: ', StringReplace('a-b-c-d', '-', '+', []));
  WriteLn('replace case: ', StringReplace('Foo foo FOO', 'foo', 'bar', [rfReplaceAll, rfIgnoreCase]));
  WriteLn('quoted: ', QuotedStr('it''s'));
  WriteLn('chars: ', StringOfChar('=', 5), ' ', Chr(65), Chr(97), ' ', Ord('Z'));
  WriteLn('compare: ', CompareText('abc', 'ABC'), ' ', CompareStr('a', 'b') < 0, ' ', SameText('Xy', 'xY'));
  WriteLn('ordering: ', 'apple' < 'banana', ' ', 'Zed' < 'abc', ' ', 'abc' = 'abc', ' ', 'ab' < 'abc');
  WriteLn('reverse: ', Reverse('stressed'));
  N := 0;
  for I := 1 to Length(S) do
    if S[I] = 'o' then Inc(N);
  WriteLn('o count: ', N);
  C := 'x';
  S := C;
  S := S + C + 'y';
  WriteLn('char concat: ', S);
  SetLength(S, 2);
  WriteLn('setlength: ', S, ' ', Length(S));
  S := '';
  for I := 1 to 1000 do S := S + 'ab';
  WriteLn('built: ', Length(S), ' ', Copy(S, 999, 4));
  S := 'Line1'#13#10'Line2';
  WriteLn('codes: ', Length(S), ' ', Ord(S[6]), ' ', Ord(S[7]));
  WriteLn('int/str: ', IntToStr(-42), ' ', StrToInt('123') + 1, ' ', IntToHex(255, 4));
  WriteLn('format: ', Format('%s has %d items, %.2f each', ['cart', 3, 2.5]));
  WriteLn('format pad: [', Format('%5d|%-5s|%05d|%x', [42, 'ab', 7, 255]), ']');
  WriteLn('bool: ', BoolToStr(True, True), ' ', BoolToStr(False, True));
end.
