// Exceptions: try/except with "on" handlers by class, try/finally on every way out (normal,
// exception, Exit, Break), re-raising, nested handlers and the run-time library's own
// exception classes.
uses SysUtils;

var
  Log: string;

procedure Note(const S: string);
begin
  Log := Log + S + ';';
end;

function Divide(A, B: Integer): Integer;
begin
  Result := A div B;
end;

function Guarded(Mode: Integer): Integer;
begin
  Result := 0;
  try
    Note('enter ' + IntToStr(Mode));
    case Mode of
      1: Exit(10);
      2: raise Exception.Create('boom');
      3: Result := Divide(1, 0);
    end;
    Result := 1;
  finally
    Note('leave ' + IntToStr(Mode));
  end;
end;

procedure Classify(Mode: Integer);
begin
  try
    case Mode of
      1: raise EConvertError.Create('bad number');
      2: Divide(5, 0);
      3: StrToInt('12x');
      4: raise Exception.Create('plain');
      5: raise EAbort.Create('quiet');
    end;
    WriteLn('no error');
  except
    // the run-time libraries word their own messages differently: the class tells
    on E: EConvertError do WriteLn('convert: ', E.ClassName, ' ', Pos('12x', E.Message) > 0);
    on E: EDivByZero do WriteLn('div by zero: ', E.ClassName);
    on EAbort do WriteLn('abort');
    on E: Exception do WriteLn('other ', E.ClassName, ': ', E.Message);
  end;
end;

procedure Rethrow;
begin
  try
    raise Exception.Create('inner');
  except
    on E: Exception do begin
      Note('caught ' + E.Message);
      raise;
    end;
  end;
end;

var
  I, R: Integer;
begin
  Log := '';
  WriteLn('guarded 0: ', Guarded(0));
  WriteLn('guarded 1: ', Guarded(1));
  try
    Guarded(2);
  except
    on E: Exception do WriteLn('guarded 2 raised: ', E.Message);
  end;
  try
    R := Guarded(3);
    WriteLn('not here ', R);
  except
    on E: EDivByZero do WriteLn('guarded 3 raised ', E.ClassName);
  end;
  WriteLn(Log);
  for I := 0 to 5 do Classify(I);
  Log := '';
  try
    Rethrow;
  except
    on E: Exception do Note('outer ' + E.Message);
  end;
  WriteLn(Log);
  Log := '';
  for I := 1 to 5 do begin
    try
      if I = 3 then Break;
      Note('body ' + IntToStr(I));
    finally
      Note('finally ' + IntToStr(I));
    end;
  end;
  WriteLn(Log);
  Log := '';
  try
    try
      Note('a');
      raise Exception.Create('x');
    finally
      Note('b');
    end;
  except
    Note('c');
  end;
  Note('d');
  WriteLn(Log);
  try
    try
      raise Exception.Create('first');
    except
      raise Exception.Create('second');
    end;
  except
    on E: Exception do WriteLn('replaced: ', E.Message);
  end;
end.
