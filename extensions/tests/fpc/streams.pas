{ The oracle of the typed stream methods of extension scripts: Free Pascal writes the same
  values with the same encodings (Comp, Currency, the floating and integer widths, strings as
  a 32-bit count and UTF-16 units) into the file named on the command line. The extension
  tests compare the bytes their scripts write with this file. (Free Pascal's own conversion
  to Real48 truncates where the format rounds; the tests check Real48 against known bytes.) }
program streams;
{$mode delphi}{$H+}
uses Classes, SysUtils;
var
  F: TFileStream;
procedure CompV(D: Double);
var C: Comp;
begin C := D; F.WriteBuffer(C, 8); end;
procedure Cur(D: Double);
var C: Currency;
begin C := D; F.WriteBuffer(C, 8); end;
procedure Str(const S: UnicodeString);
var N: LongInt;
begin N := Length(S); F.WriteBuffer(N, 4); if N > 0 then F.WriteBuffer(S[1], 2 * N); end;
procedure Sng(D: Single);
begin F.WriteBuffer(D, 4); end;
procedure Dbl(D: Double);
begin F.WriteBuffer(D, 8); end;
procedure I8(V: ShortInt); begin F.WriteBuffer(V, 1); end;
procedure I16(V: SmallInt); begin F.WriteBuffer(V, 2); end;
procedure I32(V: LongInt); begin F.WriteBuffer(V, 4); end;
procedure I64(V: Int64); begin F.WriteBuffer(V, 8); end;
procedure U8(V: Byte); begin F.WriteBuffer(V, 1); end;
procedure U16(V: Word); begin F.WriteBuffer(V, 2); end;
procedure U32(V: LongWord); begin F.WriteBuffer(V, 4); end;
begin
  F := TFileStream.Create(ParamStr(1), fmCreate);
  CompV(2.5); CompV(3.5); CompV(-2.5); CompV(1e15 + 0.4); CompV(-7);
  Cur(1.23456); Cur(-0.00005); Cur(922337203685.4775); Cur(0);
  Str('abc'); Str(''); Str('caf'#$E9' '#$20AC);
  Sng(1.1); Dbl(-0.1);
  I8(-5); I16(-300); I32(-70000); I64(-5000000000); U8(250); U16(65000); U32(4000000000);
  F.Free;
end.
