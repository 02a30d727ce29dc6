// Integers: Int64 beyond 32 bits, expressions evaluated wide and stored by the width of their
// variable, div and mod of negative numbers, Cardinal, Byte and Word, hexadecimal literals.
uses SysUtils;

var
  A, B: Int64;
  I, J: Integer;
  C: Cardinal;
  W: Word;
  Y: Byte;
  SI: ShortInt;
begin
  A := 3000000000;
  B := A * 3;
  WriteLn('int64: ', A, ' ', B, ' ', B div 7, ' ', B mod 7);
  A := High(Int64);
  WriteLn('high: ', A, ' low: ', Low(Int64));
  A := 1;
  for I := 1 to 62 do A := A * 2;
  WriteLn('2^62: ', A);
  I := 2000000000;
  WriteLn('wide sum: ', I + I);
  J := I + I;
  WriteLn('stored narrow: ', J);
  A := I;
  A := A + I;
  WriteLn('into int64: ', A);
  WriteLn('div/mod: ', -7 div 2, ' ', -7 mod 2, ' ', 7 div -2, ' ', 7 mod -2, ' ', -7 div -2, ' ', -7 mod -2);
  C := 4000000000;
  WriteLn('cardinal: ', C, ' ', C div 3);
  W := 65535;
  W := W + 1;
  Y := 250;
  Y := Y + 10;
  SI := 127;
  SI := SI + 1;
  WriteLn('wrap: ', W, ' ', Y, ' ', SI);
  WriteLn('hex: ', $FF, ' ', $7FFFFFFF, ' ', $100000000, ' ', IntToHex($ABC, 6));
  A := $123456789;
  WriteLn('hex int64: ', A, ' ', IntToHex(A, 10));
  WriteLn('bits: ', 12 and 10, ' ', 12 or 3, ' ', 12 xor 10, ' ', 1 shl 10, ' ', 1024 shr 3, ' ', not 0);
  WriteLn('abs: ', Abs(-5), ' ', Abs(Int64(-5000000000)));
  WriteLn('odd: ', Odd(7), ' ', Odd(-4), ' succ/pred: ', Succ(9), ' ', Pred(-9));
  I := 10;
  Inc(I, 5);
  Dec(I);
  WriteLn('inc/dec: ', I);
  WriteLn('compare: ', Int64(5000000000) > 4999999999, ' ', -1 < 0, ' ', 3 = 3);
end.
