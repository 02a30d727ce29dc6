/*
 * Implements the windows extension scripts run in, the SQL memo those windows may hold, and the
 * registration that lets form files and scripts name the control classes. A form owns its script
 * and, as components, the forms of the units it uses, so teardown frees the components first and
 * the script after them. The memo can be used before its window exists: until then its text sits
 * in the caption and its lexer choice in a field, and window creation applies that lexer.
 * Registration walks one table that runs from base classes to derived ones.
 */
#include "extensions/win/ExtForms.h"

#include "extensions/ScriptReg.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/StrGridEd.h"
#include "ui/vtv/win/GridToolbar.h"

namespace qv {

QV_IMPLEMENT_CLASS(TRunForm);
void TRunForm::DefineProps(TClassBuilder<TRunForm>&) {}

TRunForm::~TRunForm() {
    // a used unit's form has this form's script as its script's parent
    DestroyComponents();
    // Left to the language, the script member would be destroyed before the base class destructor
    // frees owned components. Doing both steps here turns that around, so an owned form can still
    // reach its parent script while it goes away.
    FScript.reset();
}

void TRunForm::CreateParams(TCreateParams& p) {
    TForm::CreateParams(p);
    // Only a form without a parent gets its own taskbar button; one placed inside another control
    // is a child window and must not ask for it.
    if (!Parent()) p.ExStyle |= WS_EX_APPWINDOW;
}

TCloseAction TRunForm::DoClose() {
    TCloseAction a = TForm::DoClose();
    // The base call runs first, so the close event still fires. For an unowned form its choice is
    // then replaced by caFree, since no owner would delete the form later; an owned form keeps the
    // choice.
    if (!Owner()) a = caFree;
    return a;
}

QV_IMPLEMENT_CLASS(TqvSyntaxMemo);
void TqvSyntaxMemo::DefineProps(TClassBuilder<TqvSyntaxMemo>& b) {
    b.Prop(L"SelStart", &TqvSyntaxMemo::GetSelStart, &TqvSyntaxMemo::SetSelStart);
    b.Prop(L"SelLength", &TqvSyntaxMemo::GetSelLength, &TqvSyntaxMemo::SetSelLength);
    b.Prop(L"SelText", &TqvSyntaxMemo::SelText, &TqvSyntaxMemo::SetSelText);
    b.Prop(L"Text", &TqvSyntaxMemo::GetMemoText, &TqvSyntaxMemo::SetMemoText);
}

TqvSyntaxMemo::TqvSyntaxMemo(TComponent* owner) : TCustomEdit(owner) { SetBounds(0, 0, 200, 100); }

void TqvSyntaxMemo::CreateParams(TCreateParams& p) {
    TCustomEdit::CreateParams(p);
    // The window class named as the base below has to exist when the window is created, and
    // creation comes after this call, so the registration belongs here.
    RegisterSynMemoClasses();
    p.Style |= WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN;
    p.WinClassName = L"TqvSyntaxMemoCtl";
    p.BaseClassName = L"TqvSyntaxMemo";
}

void TqvSyntaxMemo::CreateWnd() {
    TCustomEdit::CreateWnd();
    SetMemoGutter(FHandle, true);
    SetMemoLineNumbers(FHandle, true);
    // The field still holds -1 when no lexer was chosen. Otherwise the choice is applied to the
    // new window, which covers a call made before the window existed as well as a window that is
    // created again.
    if (FLexerDb >= 0) SetSqlLexer(FLexerDb);
}

void TqvSyntaxMemo::SetSelStart(int v) { SetSel(v, 0); }
// Keeps the current start and changes only the length, whereas setting the start collapses the
// selection to length 0. A caller who wants both must therefore set the start first.
void TqvSyntaxMemo::SetSelLength(int v) { SetSel(SelStart(), v); }

std::wstring TqvSyntaxMemo::SelText() const {
    const std::wstring t = GetMemoText();
    const int s = SelStart(), n = SelLength();
    // A start beyond the text would make substr throw, so it yields an empty string. A length
    // beyond the end is cut by substr: with 10 characters, start 8 and length 5 the result is the
    // last 2.
    if (s < 0 || s >= int(t.size()) || n <= 0) return L"";
    return t.substr(std::size_t(s), std::size_t(n));
}

void TqvSyntaxMemo::SetSelText(const std::wstring& s) {
    if (!HandleAllocated()) {
        // Without a window there is no selection to replace, so the new text is appended: "ab"
        // followed by "cd" leaves "abcd".
        SetCaption(FCaption + s);
        return;
    }
    ::SendMessageW(FHandle, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(s.c_str()));
}

std::wstring TqvSyntaxMemo::GetMemoText() const { return HandleAllocated() ? GetText() : FCaption; }
void TqvSyntaxMemo::SetMemoText(const std::wstring& s) { SetCaption(s); }

void TqvSyntaxMemo::SetSqlLexer(int dbType) {
    // Stored before the window check, so that a call made too early is remembered for CreateWnd. A
    // database kind for which SqlDialectFor returns false leaves the memo's lexer as it was.
    FLexerDb = dbType;
    TSqlDialect d;
    if (HandleAllocated() && SqlDialectFor(dbType, d)) SetMemoSqlLexer(FHandle, d);
}

void RegisterFormPalettes(TfsScript& g) {
    RegisterVclClasses();
    // "Standard", "Additional" and the classes only forms name
    const TClassInfo* const classes[] = {// the bases first, so that every class has its place in the script's hierarchy
                                         &TControl::StaticClass(),
                                         &TWinControl::StaticClass(),
                                         &TGraphicControl::StaticClass(),
                                         &TCustomControl::StaticClass(),
                                         &TButtonControl::StaticClass(),
                                         &TCustomEdit::StaticClass(),
                                         &TCustomListControl::StaticClass(),
                                         &TCustomForm::StaticClass(),
                                         &TLabel::StaticClass(),
                                         &TEdit::StaticClass(),
                                         &TMemo::StaticClass(),
                                         &TButton::StaticClass(),
                                         &TRadioButton::StaticClass(),
                                         &TCheckBox::StaticClass(),
                                         &TListBox::StaticClass(),
                                         &TComboBox::StaticClass(),
                                         &TGroupBox::StaticClass(),
                                         &TRadioGroup::StaticClass(),
                                         &TPanel::StaticClass(),
                                         &TMaskEdit::StaticClass(),
                                         &TDrawGrid::StaticClass(),
                                         &TrStringGridEd::StaticClass(),
                                         &TBevel::StaticClass(),
                                         &TScrollBox::StaticClass(),
                                         &TCheckListBox::StaticClass(),
                                         &TOpenDialog::StaticClass(),
                                         &TSaveDialog::StaticClass(),
                                         &TPageControl::StaticClass(),
                                         &TTrackBar::StaticClass(),
                                         &TDateTimePicker::StaticClass(),
                                         &TToolBar::StaticClass(),
                                         &TqvSyntaxMemo::StaticClass(),
                                         &TGridToolbar::StaticClass(),
                                         &TTreeView::StaticClass(),
                                         &TListView::StaticClass(),
                                         &TImageList::StaticClass(),
                                         &TImage::StaticClass(),
                                         &TSplitter::StaticClass(),
                                         &TToolButton::StaticClass(),
                                         &TTabSheet::StaticClass(),
                                         &TMenuItem::StaticClass(),
                                         &TProgressBar::StaticClass(),
                                         &TRichEdit::StaticClass(),
                                         &TPopupMenu::StaticClass(),
                                         &TForm::StaticClass(),
                                         &TRunForm::StaticClass()};
    // One pass feeds both consumers, the registry for form files and the script unit, so a class
    // added to the table reaches both. A new entry must stand after its base, as TrStringGridEd
    // stands after TDrawGrid.
    for (const TClassInfo* c : classes) {
        TRegistry::Register(*c);
        AddClassByTypeInfo(g, *c);
    }
}

} // namespace qv
