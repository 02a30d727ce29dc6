// Rounding: Round takes halves to the even neighbour, Trunc cuts toward zero; Int and Frac;
// FloatToStr with 15 significant digits; Format and FormatFloat round halves away from zero
// in decimal; Write with width and decimals.
uses SysUtils;

var
  D: Double;
  I: Integer;
  S: string;
begin
  S := '';
  for I := -6 to 6 do S := S + IntToStr(Round(I / 2)) + ' ';
  WriteLn('round halves: ', S);
  WriteLn('round: ', Round(2.4), ' ', Round(2.6), ' ', Round(-2.6), ' ', Round(1234567.5), ' ', Round(1234568.5));
  WriteLn('trunc: ', Trunc(2.9), ' ', Trunc(-2.9), ' ', Trunc(0.1));
  WriteLn('int/frac: ', FloatToStr(Int(-3.75)), ' ', FloatToStr(Frac(-3.75)));
  WriteLn('floattostr: ', FloatToStr(0.1 + 0.2), ' ', FloatToStr(1 / 3), ' ', FloatToStr(100), ' ', FloatToStr(1E20), ' ', FloatToStr(1.5E-7));
  WriteLn('floattostr edges: ', FloatToStr(123456789012345.0), ' ', FloatToStr(1234567890123456.0), ' ', FloatToStr(0.00001), ' ', FloatToStr(-0.5));
  WriteLn('format: ', Format('%.2f %.2f %.0f %.0f %.3f', [2.345, 1.005, 2.5, -2.5, 0.0015]));
  WriteLn('formatfloat: ', FormatFloat('0.00', 3.14159), ' ', FormatFloat('#,##0.00', 1234567.891), ' ', FormatFloat('000', 7), ' ', FormatFloat('0.###', 2.5));
  D := 2.0 / 3.0;
  WriteLn('write: [', D:0:3, '] [', D:8:2, '] [', 42:5, '] [', 'ab':4, ']');
  D := 1E10;
  WriteLn('big: ', FloatToStr(D), ' ', Round(D));
  D := 0;
  for I := 1 to 10 do D := D + 0.1;
  WriteLn('sum of tenths: ', FloatToStr(D), ' ', D = 1.0, ' ', Abs(D - 1.0) < 1E-9);
  WriteLn('sqrt: ', FloatToStr(Sqrt(2)), ' ', FloatToStr(Sqr(1.5)), ' ', Sqr(12));
end.
