OBJECT fmLoose: TTestForm
  left = $10
  Top = -3
  ExplicitLeft = 4
  ExplicitWidth = 100
  PixelsPerInch = 96
  TextHeight = 13
  DesignSize = (
    240
    120)
  Caption = 'one' +
    ' two'#$41#66 + 'C'
  Scale = 2.5E1
  object TTestButton [0]
    Left = 1
    Top = 2
    Font.Style = [tfsUnderline,tfsBold]
    Font.Size = 8
  end
end
