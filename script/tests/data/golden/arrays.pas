// Arrays: static ones with their own bounds (copied on assignment), several dimensions,
// dynamic ones from 0 (shared on assignment), SetLength keeping the elements, arrays of
// strings, open array parameters and constant arrays.
uses SysUtils;

type
  TRow = array[1..3] of Integer;
  TGrid = array[1..3, 1..3] of Integer;

const
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
  Names: array[1..3] of string = ('one', 'two', 'three');

function Sum(const A: array of Integer): Integer;
var I: Integer;
begin
  Result := 0;
  for I := Low(A) to High(A) do Result := Result + A[I];
end;

function RowText(const R: TRow): string;
var I: Integer;
begin
  Result := '';
  for I := 1 to 3 do Result := Result + IntToStr(R[I]) + ' ';
end;

procedure Fill(var R: TRow; V: Integer);
var I: Integer;
begin
  for I := Low(R) to High(R) do R[I] := V * I;
end;

var
  A, B: TRow;
  G: TGrid;
  D, E: array of Integer;
  S: array of string;
  I, J: Integer;
  T: string;
begin
  Fill(A, 2);
  B := A;
  B[1] := 99;
  WriteLn('static copy: ', RowText(A), '| ', RowText(B));
  WriteLn('bounds: ', Low(A), '..', High(A), ' primes ', Low(Primes), '..', High(Primes));
  for I := 1 to 3 do
    for J := 1 to 3 do G[I, J] := I * 10 + J;
  WriteLn('grid: ', G[1, 1], ' ', G[2, 3], ' ', G[3, 2]);
  SetLength(D, 5);
  for I := 0 to High(D) do D[I] := I * I;
  E := D;
  E[0] := -1;
  WriteLn('dynamic shared: ', D[0], ' ', Length(D), ' ', Sum(D));
  SetLength(D, 7);
  WriteLn('grown: ', Length(D), ' ', D[4], ' ', D[6]);
  SetLength(D, 2);
  WriteLn('shrunk: ', Length(D), ' ', D[1]);
  SetLength(S, 3);
  S[0] := 'x';
  S[1] := S[0] + 'y';
  S[2] := S[1] + 'z';
  T := '';
  for I := 0 to High(S) do T := T + S[I] + ',';
  WriteLn('strings: ', T, ' ', Length(S[2]));
  WriteLn('open arrays: ', Sum([1, 2, 3]), ' ', Sum(Primes), ' ', Sum([]));
  T := '';
  for I := Low(Names) to High(Names) do T := T + Names[I] + ' ';
  WriteLn('const names: ', T);
  WriteLn('prime sum: ', Primes[0] + Primes[4]);
end.
