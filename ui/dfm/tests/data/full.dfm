object fmMain: TTestForm
  Left = 10
  Top = 20
  Width = 400
  Caption = 'Quote '' and line'#13#10'two'
  Font.Name = 'Segoe UI'
  Font.Size = 9
  Font.Style = [tfsBold, tfsItalic]
  Color = clBtnFace
  Scale = 1.25
  OnCreate = FormCreate
  object pnlTop: TTestControl
    Left = 0
    Top = 0
    Width = 400
    Align = taTop
    Anchors = []
    Caption =
      'A caption long enough that the writer has to carry it on over mo' +
      're than one line'
    Font.Name = 'Tahoma'
    object btnOk: TTestButton
      Left = 8
      Top = 4
      Anchors = [tkaRight, tkaBottom]
      Caption = 'OK'
      Font.Name = 'Tahoma'
      Default = True
      Glyph = {
        000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
        2021222324252627}
      Buddy = lstNames
      OnClick = ButtonClick
    end
  end
  object lstNames: TTestList
    Left = 0
    Top = 40
    Font.Name = 'Tahoma'
    Items.Strings = (
      'first'
      'caf'#233
      '')
    Columns = <
      item
        Caption = 'Name'
        Width = 120
        OnDraw = ColumnDraw
      end
      item
        Align = taClient
      end>
  end
end
