// Whole algorithms: a quicksort of a dynamic array by a var parameter, a sieve of primes over a
// Boolean array, string building by a recursive routine, greatest common divisors, a binary
// search and a bubble sort of strings.
uses SysUtils;

var
  Data: array of Integer;
  Seed: Int64;

function NextRandom: Integer;
begin
  // a fixed generator, so that fpc and our engine see the same numbers
  Seed := (Seed * 1103515245 + 12345) mod 2147483648;
  Result := Integer(Seed mod 1000);
end;

procedure QuickSort(var A: array of Integer; Lo, Hi: Integer);
var I, J, Pivot, T: Integer;
begin
  I := Lo;
  J := Hi;
  Pivot := A[(Lo + Hi) div 2];
  repeat
    while A[I] < Pivot do Inc(I);
    while A[J] > Pivot do Dec(J);
    if I <= J then begin
      T := A[I]; A[I] := A[J]; A[J] := T;
      Inc(I); Dec(J);
    end;
  until I > J;
  if Lo < J then QuickSort(A, Lo, J);
  if I < Hi then QuickSort(A, I, Hi);
end;

function Gcd(A, B: Integer): Integer;
begin
  if B = 0 then Result := A else Result := Gcd(B, A mod B);
end;

function Hanoi(N: Integer; const From, Via, Dest: string): string;
begin
  if N = 0 then Exit('');
  Result := Hanoi(N - 1, From, Dest, Via) + From + Dest + ' ' + Hanoi(N - 1, Via, From, Dest);
end;

function Find(const A: array of Integer; V: Integer): Integer;
var Lo, Hi, Mid: Integer;
begin
  Lo := 0;
  Hi := High(A);
  Result := -1;
  while Lo <= Hi do begin
    Mid := (Lo + Hi) div 2;
    if A[Mid] = V then Exit(Mid);
    if A[Mid] < V then Lo := Mid + 1 else Hi := Mid - 1;
  end;
end;

var
  Sieve: array[2..100] of Boolean;
  Words: array[0..5] of string;
  I, J, Count: Integer;
  S, T: string;
  Sorted: Boolean;
begin
  Seed := 42;
  SetLength(Data, 20);
  for I := 0 to High(Data) do Data[I] := NextRandom;
  QuickSort(Data, 0, High(Data));
  S := '';
  for I := 0 to High(Data) do S := S + IntToStr(Data[I]) + ' ';
  WriteLn('sorted: ', S);
  Sorted := True;
  for I := 1 to High(Data) do
    if Data[I - 1] > Data[I] then Sorted := False;
  WriteLn('in order: ', Sorted, ' found ', Find(Data, Data[7]) >= 0, ' missing ', Find(Data, 1001));
  for I := 2 to 100 do Sieve[I] := True;
  for I := 2 to 10 do
    if Sieve[I] then begin
      J := I * I;
      while J <= 100 do begin
        Sieve[J] := False;
        J := J + I;
      end;
    end;
  Count := 0;
  S := '';
  for I := 2 to 100 do
    if Sieve[I] then begin
      Inc(Count);
      if I > 80 then S := S + IntToStr(I) + ' ';
    end;
  WriteLn('primes: ', Count, ' above 80: ', S);
  WriteLn('gcd: ', Gcd(1071, 462), ' ', Gcd(17, 5), ' ', Gcd(100, 75));
  WriteLn('hanoi: ', Hanoi(3, 'A', 'B', 'C'));
  Words[0] := 'pear'; Words[1] := 'apple'; Words[2] := 'fig';
  Words[3] := 'banana'; Words[4] := 'cherry'; Words[5] := 'date';
  for I := 0 to 4 do
    for J := 0 to 4 - I do
      if Words[J] > Words[J + 1] then begin
        T := Words[J]; Words[J] := Words[J + 1]; Words[J + 1] := T;
      end;
  S := '';
  for I := 0 to 5 do S := S + Words[I] + ' ';
  WriteLn('words: ', S);
end.
