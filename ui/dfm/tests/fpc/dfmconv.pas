{ The oracle of our compact forms: Free Pascal's own converters.
    dfmconv tobin  TEXTFILE BINFILE   form text to the compact stream ("TPF0" ...)
    dfmconv totext BINFILE TEXTFILE   the compact stream to form text }
program dfmconv;
{$mode objfpc}{$H+}
uses Classes, SysUtils;
var
  Src, Dst: TFileStream;
begin
  if ParamCount <> 3 then Halt(2);
  Src := TFileStream.Create(ParamStr(2), fmOpenRead);
  Dst := TFileStream.Create(ParamStr(3), fmCreate);
  try
    if ParamStr(1) = 'tobin' then ObjectTextToBinary(Src, Dst)
    else ObjectBinaryToText(Src, Dst);
  finally
    Dst.Free;
    Src.Free;
  end;
end.
