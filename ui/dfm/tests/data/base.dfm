object fmBase: TTestForm
  Left = 0
  Top = 0
  Caption = 'Base'
  object btnOk: TTestButton
    Left = 8
    Top = 8
    Caption = 'OK'
    OnClick = ButtonClick
  end
end
