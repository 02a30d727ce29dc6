inherited fmChild: TTestForm
  Caption = 'Child'
  inherited btnOk: TTestButton
    Left = 16
  end
  object btnHelp: TTestButton
    Left = 100
    Top = 8
    Caption = 'Help'
    Buddy = btnOk
  end
end
