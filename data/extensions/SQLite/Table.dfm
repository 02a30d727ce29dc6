object fmTable: TForm
  Caption = 'Table'
  ClientWidth = 560
  ClientHeight = 420
  OnShow = fmTableShow
  object lbName: TLabel
    Left = 12
    Top = 16
    Width = 80
    Height = 15
    Caption = 'Table name:'
  end
  object edName: TEdit
    Left = 110
    Top = 12
    Width = 260
    Height = 23
    TabOrder = 0
  end
  object lbColumns: TLabel
    Left = 12
    Top = 52
    Width = 400
    Height = 15
    Caption = 'Columns (name and type, one a line):'
  end
  object memColumns: TMemo
    Left = 12
    Top = 72
    Width = 530
    Height = 300
    ScrollBars = ssBoth
    TabOrder = 1
    WordWrap = False
  end
end
