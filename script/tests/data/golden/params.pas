// Parameters: by value, var, const, out, defaults; nested routines over outer locals;
// recursion; a function's result by its name, by Result and by Exit(value).
uses SysUtils;

var
  Counter: Integer;

procedure Swap(var A, B: Integer);
var T: Integer;
begin
  T := A; A := B; B := T;
end;

procedure Bump(var N: Integer; Step: Integer = 1);
begin
  N := N + Step;
end;

function Describe(const Name: string; Age: Integer = 30; Title: string = 'Mx'): string;
begin
  Result := Title + ' ' + Name + ' (' + IntToStr(Age) + ')';
end;

function Shift(V: Integer; Up: Boolean = True; By: Integer = -2): Integer;
begin
  if Up then Result := V - By else Result := V + By;
end;

procedure Split(const S: string; out Head, Tail: string);
var P: Integer;
begin
  P := Pos(',', S);
  if P = 0 then begin Head := S; Tail := ''; Exit; end;
  Head := Copy(S, 1, P - 1);
  Tail := Copy(S, P + 1, Length(S));
end;

function Factorial(N: Integer): Int64;
begin
  if N <= 1 then Factorial := 1 else Factorial := N * Factorial(N - 1);
end;

function FirstNegative(A, B, C: Integer): Integer;
begin
  if A < 0 then Exit(A);
  if B < 0 then Exit(B);
  if C < 0 then Exit(C);
  Result := 0;
end;

function SumTo(N: Integer): Integer;
var Total: Integer;
  procedure AddOne(K: Integer);
  begin
    Total := Total + K;
    Inc(Counter);
  end;
var I: Integer;
begin
  Total := 0;
  for I := 1 to N do AddOne(I);
  Result := Total;
end;

function Outer(X: Integer): Integer;
  function Middle(Y: Integer): Integer;
    function Inner(Z: Integer): Integer;
    begin
      Result := X * 100 + Y * 10 + Z;
    end;
  begin
    Result := Inner(Y + 1);
  end;
begin
  Result := Middle(X + 1);
end;

procedure Accumulate(var Total: Integer; const Values: array of Integer);
var I: Integer;
begin
  for I := Low(Values) to High(Values) do Total := Total + Values[I];
end;

var
  X, Y, T: Integer;
  H, R: string;
begin
  X := 1; Y := 2;
  Swap(X, Y);
  WriteLn('swap: ', X, ' ', Y);
  Bump(X); Bump(X, 10);
  WriteLn('bump: ', X);
  WriteLn(Describe('Ann'));
  WriteLn(Describe('Bob', 41));
  WriteLn(Describe('Cy', 7, 'Dr'));
  WriteLn('shift: ', Shift(5), ' ', Shift(5, False), ' ', Shift(5, False, 3));
  Split('left,right', H, R);
  WriteLn('split: [', H, '] [', R, ']');
  Split('alone', H, R);
  WriteLn('split: [', H, '] [', R, ']');
  WriteLn('10! = ', Factorial(10));
  WriteLn('20! = ', Factorial(20));
  WriteLn('first negative: ', FirstNegative(3, -4, -5), ' ', FirstNegative(1, 2, 3));
  Counter := 0;
  WriteLn('sum to 10: ', SumTo(10), ' calls ', Counter);
  WriteLn('outer: ', Outer(1));
  T := 0;
  Accumulate(T, [1, 2, 3, 4]);
  WriteLn('accumulate: ', T);
end.
