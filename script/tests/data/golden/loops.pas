// Loops: for to and downto (the bounds taken once), while, repeat, break and continue, loops
// over characters and enumerations, nested loops with a labelled-free early exit.
uses SysUtils;

type
  TColour = (cRed, cGreen, cBlue, cWhite);

var
  I, J, N, Total: Integer;
  C: Char;
  K: TColour;
  S: string;
  B: Byte;
  Found: Boolean;
begin
  Total := 0;
  for I := 1 to 100 do Total := Total + I;
  WriteLn('1..100: ', Total);
  S := '';
  for I := 5 downto 1 do S := S + IntToStr(I);
  WriteLn('downto: ', S);
  N := 3;
  S := '';
  for I := 1 to N do begin
    N := 10; // the bound was taken before the first pass
    S := S + IntToStr(I);
  end;
  WriteLn('bound once: ', S);
  S := '';
  for I := 10 to 1 do S := S + 'never';
  WriteLn('empty range: [', S, ']');
  S := '';
  for C := 'a' to 'e' do S := S + C;
  WriteLn('chars: ', S);
  S := '';
  for K := cGreen to cWhite do S := S + IntToStr(Ord(K));
  WriteLn('enums: ', S);
  S := '';
  for B := 250 to 255 do S := S + IntToStr(B) + ' ';
  WriteLn('byte to its top: ', S);
  I := 0;
  while I < 10 do begin
    Inc(I);
    if I mod 2 = 0 then Continue;
    if I > 7 then Break;
    Write(I, ' ');
  end;
  WriteLn('| while ended at ', I);
  I := 0;
  repeat
    I := I + 3;
  until I > 10;
  WriteLn('repeat: ', I);
  Found := False;
  for I := 1 to 9 do begin
    for J := 1 to 9 do
      if I * J = 42 then begin
        Found := True;
        Break;
      end;
    if Found then Break;
  end;
  WriteLn('first 42: ', I, ' x ', J);
  Total := 0;
  for I := 1 to 5 do begin
    if I = 3 then Continue;
    J := 0;
    repeat
      Inc(J);
      if J = 2 then Continue;
      Total := Total + J;
    until J >= 3;
  end;
  WriteLn('nested continue: ', Total);
  N := 0;
  for I := -3 to 3 do Dec(N, I * I);
  WriteLn('dec: ', N);
end.
