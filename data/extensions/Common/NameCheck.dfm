object fmNameCheck: TForm
  Caption = 'Name rule'
  ClientWidth = 300
  ClientHeight = 60
  object lbRule: TLabel
    Left = 8
    Top = 8
    Width = 280
    Height = 15
    Caption = 'letters, digits and underscores'
  end
end
