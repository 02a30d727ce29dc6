/*
 * Passes the class info of the forms layer's fonts, controls, dialogs and menus to TRegistry in a
 * single call, which has to run before a form text that names these classes is read.
 */
#include "ui/vcl/win/Vcl.h"

namespace qv {

// A class added to the layer needs its place in this list as well: taking its StaticClass() here
// is a reference to the class, which makes the linker bring its code in from the static library.
void RegisterVclClasses() {
    // The list holds addresses because an initializer list cannot hold references. Register
    // receives the class info object itself, not a copy made here.
    for (const TClassInfo* c :
         {&TFont::StaticClass(),           &TControl::StaticClass(),       &TWinControl::StaticClass(),
          &TGraphicControl::StaticClass(), &TCustomControl::StaticClass(), &TCustomForm::StaticClass(),
          &TForm::StaticClass(),           &TLabel::StaticClass(),         &TButton::StaticClass(),
          &TCheckBox::StaticClass(),       &TRadioButton::StaticClass(),   &TEdit::StaticClass(),
          &TMemo::StaticClass(),           &TComboBox::StaticClass(),      &TListBox::StaticClass(),
          &TGroupBox::StaticClass(),       &TPanel::StaticClass(),         &TOpenDialog::StaticClass(),
          &TSaveDialog::StaticClass(),     &TColorDialog::StaticClass(),   &TFontDialog::StaticClass(),
          &TTimer::StaticClass(),          &TPageControl::StaticClass(),   &TTabSheet::StaticClass(),
          &TListColumn::StaticClass(),     &TListView::StaticClass(),      &TTreeView::StaticClass(),
          &TStatusBar::StaticClass(),      &TProgressBar::StaticClass(),   &TUpDown::StaticClass(),
          &TDateTimePicker::StaticClass(), &TRichEdit::StaticClass(),      &TMenuItem::StaticClass(),
          &TMainMenu::StaticClass(),       &TPopupMenu::StaticClass(),     &THintWindow::StaticClass(),
          &TImage::StaticClass(),          &TSplitter::StaticClass(),      &TDrawGrid::StaticClass(),
          &TrStringGridEd::StaticClass(),  &TCheckListBox::StaticClass(),  &TRadioGroup::StaticClass(),
          &TBevel::StaticClass(),          &TScrollBox::StaticClass(),     &TTrackBar::StaticClass(),
          &TImageList::StaticClass(),      &TToolBar::StaticClass(),       &TToolButton::StaticClass(),
          &TMaskEdit::StaticClass()})
        TRegistry::Register(*c);
}

} // namespace qv
