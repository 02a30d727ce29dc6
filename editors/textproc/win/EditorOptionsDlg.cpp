/*
 * Applies memo settings to a syntax memo and lets the user edit them in a modal dialog with a live
 * preview. The form works on its own copy of the settings. A changed control leads to UpdPreview,
 * which reads the controls through State, merges them into the copy and applies that to the
 * preview with the same function that other memos can use. Fonts go straight into the copy, and
 * colours pass through a map kept beside their boxes. OK writes the copy to the caller's result,
 * and the settings passed in change only when the dialog ends with mrOk.
 */
#include "editors/textproc/win/EditorOptionsDlg.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Scintilla.h"
#include "foundation/TextCodec.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

// Sends the full set each time without comparing it with the memo's present state, so it can be
// called again after any change. The memo must be a window of the syntax memo class, as both
// Scintilla messages and the SetMemo functions are used on it.
void ApplyMemoSettings(HWND memo, const TMemoSettings& s) {
    const auto sci = [memo](UINT m, WPARAM w = 0, LPARAM l = 0) { return ::SendMessageW(memo, m, w, l); };
    // Scintilla takes font names as UTF-8. The strings are named so that they outlive the calls
    // that pass their pointers.
    const std::string font = EncodeUtf8(s.font), numbers = EncodeUtf8(s.lineNumberFont);
    sci(SCI_STYLESETFONT, STYLE_DEFAULT, reinterpret_cast<LPARAM>(font.c_str()));
    sci(SCI_STYLESETSIZE, STYLE_DEFAULT, WPARAM(s.fontSize));
    sci(SCI_STYLESETBACK, STYLE_DEFAULT, LPARAM(s.color));
    // The default style does not reach styles that are already set up. Spreading it with
    // SCI_STYLECLEARALL would also wipe their text colours and bold, so font, size and background
    // are set one style at a time.
    for (int st = 0; st < ssCount; ++st) {
        sci(SCI_STYLESETFONT, WPARAM(st), reinterpret_cast<LPARAM>(font.c_str()));
        sci(SCI_STYLESETSIZE, WPARAM(st), WPARAM(s.fontSize));
        sci(SCI_STYLESETBACK, WPARAM(st), LPARAM(s.color));
    }
    // The line numbers have their own font and size, apart from the text's.
    sci(SCI_STYLESETFONT, STYLE_LINENUMBER, reinterpret_cast<LPARAM>(numbers.c_str()));
    sci(SCI_STYLESETSIZE, STYLE_LINENUMBER, WPARAM(s.lineNumberFontSize));
    sci(SCI_SETWRAPMODE, s.wordWrap ? SC_WRAP_WORD : SC_WRAP_NONE);
    // Tab characters are inserted in tmTabChar alone, and Tab indents in tmSmartTab alone; the
    // other two modes leave both switches off.
    sci(SCI_SETUSETABS, s.tabMode == tmTabChar);
    sci(SCI_SETTABINDENTS, s.tabMode == tmSmartTab);
    sci(SCI_SETINDENT, WPARAM(s.blockIndent));
    // Only the first number of the list counts: "4 8 12" gives 4. An empty list or one that starts
    // with no number reads as 0 and is raised to 1.
    sci(SCI_SETTABWIDTH, WPARAM(std::max(1, _wtoi(s.tabList.c_str()))));
    sci(SCI_SETBACKSPACEUNINDENTS, (s.options & Opt(soBackUnindent)) != 0);
    sci(SCI_SETEDGEMODE, s.rightMarginShown ? EDGE_LINE : EDGE_NONE);
    sci(SCI_SETEDGECOLUMN, WPARAM(s.rightMargin));
    sci(SCI_SETEDGECOLOUR, WPARAM(s.rightMarginColor));
    sci(SCI_SETCARETLINEVISIBLE, (s.options & Opt(soDrawCurLineFocus)) != 0);
    sci(SCI_SETMULTIPLESELECTION, (s.options & Opt(soEnableBlockSel)) != 0);
    // The message means the opposite of the option: passing true stops the scrolling at the last
    // line, so the option being set passes false.
    sci(SCI_SETENDATLASTLINE, (s.options & Opt(soScrollLastLine)) == 0);
    sci(SCI_SETSCROLLWIDTHTRACKING, (s.options & Opt(soVariableHorzScrollBar)) != 0);
    sci(SCI_SETMOUSESELECTIONRECTANGULARSWITCH, (s.options & Opt(soEnableBlockSel)) != 0);
    SetMemoCaretPastLineEnd(memo, (s.options & Opt(soKeepCaretInText)) == 0);
    SetMemoFoldEmptyLines(memo, (s.options & Opt(soCallapseEmptyLines)) != 0);
    const auto on = [&s](TMemoOption o) { return (s.options & Opt(o)) != 0; };
    // Collected from zero, so an option that was switched off drops its effect on the next call.
    // Several bits stand for the absence of an option and are tested with a not: soGroupUndo
    // switched off sets kMbSingleUndo, soDragText switched off sets kMbNoDrag.
    unsigned b = 0;
    if (on(soAutoIndentMode)) b |= kMbAutoIndent;
    if (!on(soKeepTrailingBlanks)) b |= kMbTrimTrailing;
    if (on(soDoubleClickLine)) b |= kMbDoubleClickLine;
    if (!on(soOverwriteBlocks)) b |= kMbKeepBlocks;
    if (on(soHideCursorOnType)) b |= kMbHideCursorOnType;
    if (on(soHideSelection)) b |= kMbHideSelection;
    if (!on(soGroupUndo)) b |= kMbSingleUndo;
    if (!on(soDragText)) b |= kMbNoDrag;
    if (on(soGroupRedo)) b |= kMbGroupRedo;
    if (!on(soSmartCaret)) b |= kMbPlainHome;
    if (!on(soFixedColumnMove)) b |= kMbFreeColumn;
    if (on(soKeepSelMode)) b |= kMbKeepSelMode;
    if (on(soGreedySelect)) b |= kMbGreedySelect;
    if (on(soPersistentBlocks)) b |= kMbPersistentBlocks;
    if (!on(soFloatMarkers)) b |= kMbFixedMarkers;
    if (on(soBreakOnRightMargin)) b |= kMbWrapAtMargin;
    // All the behaviours go over in one value; a new bit has to be added before this call.
    SetMemoBehaviour(memo, b);
    SetMemoLineNumbering(memo, s.numbering);
    SetMemoGutter(memo, s.gutter);
    SetMemoLineNumbers(memo, s.lineNumbers);
    SetMemoRuler(memo, s.ruler);
}

namespace {

// Builds its controls in the constructor and keeps pointers to those that State reads back. Each
// box, list and edit field calls UpdPreview when changed.
class TEditorOptionsForm : public TForm {
public:
    // s supplies the starting values and is not written to. result may be null, in which case OK
    // stores nothing.
    TEditorOptionsForm(const TMemoSettings& s, TMemoSettings* result) : TForm(nullptr), FSettings(s), FResult(result) {
        SetCaption(L"Editor Options");
        SetBorderStyle(bsDialog);
        SetPosition(poScreenCenter);
        // The form's window is made here, ahead of the client size and the children that are
        // placed in it.
        HandleNeeded();
        SetClientWidth(535);
        SetClientHeight(725);
        const TMemoDialogState d = MemoDialogFrom(s);
        // The options, two columns.
        for (int i = 0; i < kMemoOptionBoxes; ++i) {
            auto* box = new TCheckBox(this);
            box->SetParent(this);
            box->SetCaption(MemoOptionBoxes()[std::size_t(i)].caption);
            // Even indexes go left and odd ones right, with a row every 22 pixels: box 5 is at x
            // 272, y 54.
            box->SetBounds(12 + (i % 2) * 260, 10 + (i / 2) * 22, 250, 19);
            // The state is set before the handler is attached, so setting up cannot start
            // UpdPreview while FBoxes is still incomplete and there is no preview.
            box->SetChecked(d.boxes[std::size_t(i)]);
            box->OnClick = [this](TObject*) { UpdPreview(); };
            FBoxes.push_back(box);
        }
        // Starts below the last row of boxes. This counts on an even number of them: 20 boxes give
        // 238, while an odd last box would not be counted and the next row would lie over it.
        int y = 10 + (kMemoOptionBoxes / 2) * 22 + 8;
        const auto label = [&](const wchar_t* caption, int x, int yy) {
            auto* l = new TLabel(this);
            l->SetParent(this);
            l->SetCaption(caption);
            l->SetBounds(x, yy + 3, 145, 15);
        };
        label(L"&Tab mode:", 12, y);
        FTabMode = new TComboBox(this);
        FTabMode->SetParent(this);
        FTabMode->FStyle = csDropDownList;
        FTabMode->SetBounds(130, y, 150, 23);
        // placeholder
        for (const wchar_t* t : {L"Use TAB character", L"Insert spaces", L"Dialog behaviour", L"Smart Tab"})
            FTabMode->Items()->Add(t);
        // The list position is the mode's value, here and when State reads it back, so the order
        // of the captions must match the tab modes.
        FTabMode->SetItemIndex(d.tabMode);
        FTabMode->OnChange = [this](TObject*) { UpdPreview(); };
        label(L"&Block indent:", 300, y);
        FIndent = Edit(std::to_wstring(d.blockIndent), 420, y);
        y += 30;
        FRuler = Box(L"Show top ruler", d.ruler, 12, y);
        FGutter = Box(L"Show gutter", d.gutter, 272, y);
        y += 24;
        FMargin = Box(L"Show right margin", d.rightMarginShown, 12, y);
        label(L"Right margin position:", 272, y);
        FMarginPos = Edit(std::to_wstring(d.rightMargin), 420, y);
        y += 30;
        FLineNumbers = Box(L"Line numeration", d.lineNumbers, 12, y);
        FNumbering = new TComboBox(this);
        FNumbering->SetParent(this);
        FNumbering->FStyle = csDropDownList;
        FNumbering->SetBounds(272, y, 150, 23);
        for (const wchar_t* t : {L"Default", L"Each 10", L"Each 5", L"Only curent"}) FNumbering->Items()->Add(t);
        // As with the tab mode, the position in the list is the stored value.
        FNumbering->SetItemIndex(d.numbering);
        FNumbering->OnChange = [this](TObject*) { UpdPreview(); };
        y += 32;
        label(L"Right margin color:", 12, y);
        FMarginColor = ColorBox(d.rightMarginColor, 130, y);
        label(L"Background color", 300, y);
        FBackColor = ColorBox(d.color, 420, y);
        y += 32;
        // ChooseFont takes references into FSettings and changes the members in place.
        FFontButton = Button(L"&Editor font", 12, y, [this] { ChooseFont(FSettings.font, FSettings.fontSize); });
        FNumbersButton = Button(L"&Line numbers", 140, y,
                                [this] { ChooseFont(FSettings.lineNumberFont, FSettings.lineNumberFontSize); });
        y += 36;
        ShowFonts();
        // The static makes the registration run once, before the first preview is created.
        static const bool registered = RegisterSynMemoClasses();
        (void)registered;
        // The height ends the preview at y 677 wherever it starts, 12 pixels above the two
        // buttons.
        FPreview = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE, 12, y, 511,
                                     725 - y - 48, Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        // The sample is Oracle code, so the lexer is fixed and does not depend on the settings.
        SetMemoSqlLexer(FPreview, sdOracle);
        ::SendMessageW(
            FPreview, WM_SETTEXT, 0,
            reinterpret_cast<LPARAM>(
                L"-- the editor's look\r\nCREATE OR REPLACE PROCEDURE raise_salary(p_id NUMBER) IS\r\nBEGIN\r\n"
                L"  UPDATE emp SET sal = sal * 1.1 WHERE empno = p_id;\r\n  COMMIT;\r\nEND;\r\n/"));
        // The click handler stores the settings, and the modal result ends the dialog with mrOk.
        // Cancel gets no handler, so the caller's result stays untouched.
        auto* ok = Button(L"&OK", 297, 725 - 36, [this] { Accept(); });
        ok->FModalResult = mrOk;
        ok->SetDefault(true);
        auto* cancel = Button(L"&Cancel", 413, 725 - 36, nullptr);
        cancel->FModalResult = mrCancel;
        cancel->FCancel = true;
        // The first run waits until all the controls and the preview exist.
        UpdPreview();
    }
    HWND Preview() const { return FPreview; }
    // An index out of range throws.
    TCheckBox* BoxAt(int i) const { return FBoxes.at(std::size_t(i)); }

    // GetControls into the preview: it always shows the dialog's state.
    void UpdPreview() {
        // State starts from FSettings, so a setting that has no control keeps its value through
        // this round trip.
        MemoDialogInto(State(), FSettings);
        ApplyMemoSettings(FPreview, FSettings);
    }

private:
    // The working copy, changed by UpdPreview and ChooseFont.
    TMemoSettings FSettings;
    // Belongs to the caller and must outlive the form unless it is null.
    TMemoSettings* FResult;
    // In the order of MemoOptionBoxes(); the index also matches the boxes of TMemoDialogState.
    std::vector<TCheckBox*> FBoxes;
    TComboBox *FTabMode = nullptr, *FNumbering = nullptr;
    TEdit *FIndent = nullptr, *FMarginPos = nullptr;
    TCheckBox *FRuler = nullptr, *FGutter = nullptr, *FMargin = nullptr, *FLineNumbers = nullptr;
    TButton *FFontButton = nullptr, *FNumbersButton = nullptr;
    TComboBox *FMarginColor = nullptr, *FBackColor = nullptr;
    std::map<const TComboBox*, uint32_t> FColors; // each colour box's colour
    HWND FPreview = nullptr;

    // A colour list as a colour box has it: named colours, then the custom one ("Custom..."
    // asks for it), the chosen colour kept in the item's object.
    static const std::vector<std::pair<const wchar_t*, uint32_t>>& NamedColors() {
        // The values have red in the lowest byte, as a Windows COLORREF does: Red is 0x0000FF and
        // Blue 0xFF0000.
        static const std::vector<std::pair<const wchar_t*, uint32_t>> colors = {
            {L"Black", 0x000000},  {L"Maroon", 0x000080},  {L"Green", 0x008000}, {L"Olive", 0x008080},
            {L"Navy", 0x800000},   {L"Purple", 0x800080},  {L"Teal", 0x808000},  {L"Gray", 0x808080},
            {L"Silver", 0xC0C0C0}, {L"Red", 0x0000FF},     {L"Lime", 0x00FF00},  {L"Yellow", 0x00FFFF},
            {L"Blue", 0xFF0000},   {L"Fuchsia", 0xFF00FF}, {L"Aqua", 0xFFFF00},  {L"Cream", 0xF0FBFF},
            {L"White", 0xFFFFFF}};
        return colors;
    }
    TComboBox* ColorBox(uint32_t value, int x, int y) {
        auto* c = new TComboBox(this);
        c->SetParent(this);
        c->FStyle = csDropDownList;
        c->SetBounds(x, y, 100, 23);
        int at = -1;
        for (const auto& [name, color] : NamedColors()) {
            // Taken before the name is added, so the count is the position that the name is about
            // to get.
            if (color == value) at = c->Items()->Count();
            c->Items()->Add(name);
        }
        c->Items()->Add(L"Custom...");
        // The map holds the box's real colour, since "Custom..." alone does not tell it. State
        // looks the box up with at(), which throws if there is no entry.
        FColors[c] = value;
        // A colour without a name leaves at at -1 and selects the last item, "Custom...".
        c->SetItemIndex(at >= 0 ? at : c->Items()->Count() - 1);
        c->OnChange = [this, c](TObject*) {
            const int i = c->ItemIndex();
            // The 17 named colours have the indexes 0 to 16, and "Custom..." is 17. An index
            // outside the named ones opens the colour dialog.
            if (i >= 0 && size_t(i) < NamedColors().size()) {
                FColors[c] = NamedColors()[size_t(i)].second;
            } else {
                TColorDialog cd(this);
                cd.FColor = TColor(FColors[c]);
                // Cancelling the colour dialog leaves the former colour in the map.
                if (cd.Execute()) FColors[c] = uint32_t(cd.FColor);
            }
            UpdPreview();
        };
        return c;
    }
    // The font buttons show their own font's name and size.
    void ShowFonts() {
        const auto show = [](TButton* b, const std::wstring& face, int size) {
            if (!b) return;
            b->SetHint(face + L", " + std::to_wstring(size));
            b->Font()->FName = face;
            // A negative height means the size of the characters without the spacing above them,
            // in pixels at 96 dots an inch: 12 points give -16.
            b->Font()->SetHeight(-size * 96 / 72);
        };
        show(FFontButton, FSettings.font, FSettings.fontSize);
        show(FNumbersButton, FSettings.lineNumberFont, FSettings.lineNumberFontSize);
    }

    TCheckBox* Box(const wchar_t* caption, bool checked, int x, int y) {
        auto* b = new TCheckBox(this);
        b->SetParent(this);
        b->SetCaption(caption);
        b->SetBounds(x, y, 200, 19);
        b->SetChecked(checked);
        // Attached last, as for the option boxes, so the starting value does not trigger an
        // update. Edit keeps the same order.
        b->OnClick = [this](TObject*) { UpdPreview(); };
        return b;
    }
    TEdit* Edit(const std::wstring& value, int x, int y) {
        auto* e = new TEdit(this);
        e->SetParent(this);
        e->SetBounds(x, y, 60, 23);
        e->SetCaption(value);
        e->OnChange = [this](TObject*) { UpdPreview(); };
        return e;
    }
    TButton* Button(const wchar_t* caption, int x, int y, std::function<void()> run) {
        auto* b = new TButton(this);
        b->SetParent(this);
        b->SetCaption(caption);
        b->SetBounds(x, y, 110, 25);
        // An empty function leaves the button without a handler, as for Cancel.
        if (run) b->OnClick = [run](TObject*) { run(); };
        return b;
    }
    TMemoDialogState State() const {
        TMemoDialogState d = MemoDialogFrom(FSettings);
        // Unlike the fields below, the boxes are read without a check, so FBoxes must be complete
        // before State is called.
        for (int i = 0; i < kMemoOptionBoxes; ++i) d.boxes[std::size_t(i)] = FBoxes[std::size_t(i)]->Checked();
        // With no item selected the index is -1, which becomes the first entry.
        if (FTabMode) d.tabMode = std::max(0, FTabMode->ItemIndex());
        // Runs on each keystroke, so half-typed input gets here too: an empty field or one without
        // a leading number gives 0.
        if (FIndent) d.blockIndent = _wtoi(FIndent->GetText().c_str());
        if (FMarginPos) d.rightMargin = _wtoi(FMarginPos->GetText().c_str());
        if (FNumbering) d.numbering = std::max(0, FNumbering->ItemIndex());
        if (FRuler) d.ruler = FRuler->Checked();
        if (FGutter) d.gutter = FGutter->Checked();
        if (FMargin) d.rightMarginShown = FMargin->Checked();
        if (FLineNumbers) d.lineNumbers = FLineNumbers->Checked();
        if (FMarginColor) d.rightMarginColor = FColors.at(FMarginColor);
        if (FBackColor) d.color = FColors.at(FBackColor);
        return d;
    }
    // face and size refer to members of FSettings, so the chosen font is in the working copy
    // before UpdPreview applies it. Cancelling leaves both as they were.
    void ChooseFont(std::wstring& face, int& size) {
        TFontDialog fd(this);
        // Points at 96 dots an inch, as the memo counts them.
        fd.Font()->FName = face;
        fd.Font()->FHeight = -size * 96 / 72;
        if (fd.Execute()) {
            face = fd.Font()->FName;
            size = std::max(1, std::abs(fd.Font()->FHeight) * 72 / 96);
        }
        ShowFonts();
        UpdPreview();
    }
    void Accept() {
        // Reads the controls once more, so the result holds what they show at the moment of the
        // click.
        UpdPreview();
        if (FResult) *FResult = FSettings;
    }
};

} // namespace

// The caller owns the form returned. It can be shown without a modal loop, and result is written
// when OK is clicked.
TForm* CreateEditorOptionsDialog(const TMemoSettings& settings, TMemoSettings* result) {
    return new TEditorOptionsForm(settings, result);
}

bool ExecuteEditorOptionsDialog(TMemoSettings& settings) {
    // A separate copy receives the result, so the caller's settings stay as they were until mrOk
    // is certain.
    TMemoSettings result = settings;
    std::unique_ptr<TForm> f(CreateEditorOptionsDialog(settings, &result));
    // Any way out but OK returns false with the settings unchanged; the form is freed on both
    // paths.
    if (f->ShowModal() != mrOk) return false;
    settings = result;
    return true;
}

} // namespace qv
