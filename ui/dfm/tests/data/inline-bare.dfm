object fmHost: TTestForm
  Left = 0
  Top = 0
  Font.Name = 'Tahoma'
  inline frmSide: TTestFrame
    Left = 5
    Top = 6
    Font.Name = 'Tahoma'
  end
end
