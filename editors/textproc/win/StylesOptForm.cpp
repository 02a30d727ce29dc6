/*
 * Builds a modal form in which the looks of a style set are edited on the form's own copy, with a
 * live sample in a syntax memo. The list picks a style, the colour buttons and check boxes change
 * a copy of its look, and Put stores that look and restyles the sample at once. A caret move in
 * the sample goes the other way and selects the matching list entry. The caller's set is written
 * only by the OK button, and ExecuteStyleOptions then hands it to the shared resources.
 */
#include "editors/textproc/win/StylesOptForm.h"

#include <memory>

#include "Scintilla.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/Forms.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

const wchar_t* StyleSampleText(TSqlDialect d) {
    return d == sdOracle
               ? L"-- sample\r\nSELECT e.ename, NVL(e.comm, 0) /* bonus */\r\n  FROM scott.emp e\r\n WHERE e.hiredate "
                 L"> "
                 L"DATE '2001-01-01' AND e.sal >= 1000.5;"
               : L"-- sample\r\nSELECT o.id, COUNT(*) AS n /* per order */\r\n  FROM [dbo].[orders] o\r\n WHERE "
                 L"o.created >= @since AND o.name LIKE N'M%' AND o.qty <> 2.5;";
}

namespace {

// Style looks hold colours as 0xRRGGBB while a COLORREF keeps red in the low byte, so 0xFF8000
// becomes 0x0080FF. Rgb is the inverse; a colour that skips either step has red and blue swapped.
COLORREF Bgr(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
uint32_t Rgb(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

class TStyleOptionsForm : public TForm {
public:
    TStyleOptionsForm(const TStyleSet& styles, TSqlDialect d, TStyleSet* result)
        : TForm(nullptr), FStyles(styles), FResult(result) {
        SetCaption(L"Syntax Highlighting");
        SetPosition(poScreenCenter);
        HandleNeeded();
        SetClientWidth(492);
        SetClientHeight(565);
        FList = new TListBox(this);
        FList->SetParent(this);
        FList->SetBounds(8, 8, 195, 280);
        for (const TStyleLook& s : FStyles.Styles()) FList->Items()->Add(s.name);
        FList->OnClick = [this](TObject*) { StyleChanged(); };
        const auto button = [this](const wchar_t* caption, int x, int y, std::function<void()> run) {
            auto* b = new TButton(this);
            b->SetParent(this);
            b->SetCaption(caption);
            b->SetBounds(x, y, 130, 25);
            if (run) b->OnClick = [run](TObject*) { run(); };
            return b;
        };
        button(L"&Foreground...", 212, 8, [this] { PickColor(true); });
        button(L"&Background...", 212, 40, [this] { PickColor(false); });
        for (int i = 0; i < 2; ++i) {
            auto* b = new TCheckBox(this);
            b->SetParent(this);
            b->SetCaption(i == 0 ? L"B&old" : L"&Italic");
            b->SetBounds(212, 76 + i * 24, 130, 19);
            b->OnClick = [this](TObject*) { FontStyleChanged(); };
            (i == 0 ? FBold : FItalic) = b;
        }
        auto* group = new TGroupBox(this);
        group->SetParent(this);
        group->SetCaption(L"Preview");
        group->SetBounds(8, 296, 476, 224);
        // The static makes the registration run once per process, and it must come before the
        // window of that class is created below.
        static const bool registered = RegisterSynMemoClasses();
        (void)registered;
        FPreview = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE, 16, 314, 460, 198,
                                     Handle(), nullptr, ::GetModuleHandleW(nullptr), nullptr);
        SetMemoSqlLexer(FPreview, d);
        ::SendMessageW(FPreview, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(StyleSampleText(d)));
        // A null result is allowed: OK then closes the form and the edits are dropped with it.
        auto* ok = button(L"&OK", 262, 532, [this] {
            if (FResult) *FResult = FStyles;
        });
        ok->SetWidth(108);
        ok->FModalResult = mrOk;
        ok->SetDefault(true);
        auto* cancel = button(L"&Cancel", 376, 532, nullptr);
        cancel->SetWidth(108);
        cancel->FModalResult = mrCancel;
        cancel->FCancel = true;
        FList->SetItemIndex(0);
        StyleChanged();
        ApplyMemoStyles(FPreview, FStyles);
    }
    HWND Preview() const { return FPreview; }
    TListBox* List() const { return FList; }
    TStyleSet& Styles() { return FStyles; }
    // A public function object, so a caller can replace the colour dialog with its own choice.
    // Returning false means cancelled, and PickColor then changes nothing.
    std::function<bool(COLORREF&)> ChooseColor = [this](COLORREF& c) {
        TColorDialog d(this);
        d.FColor = TColor(c);
        if (!d.Execute()) return false;
        c = COLORREF(d.FColor);
        return true;
    };

    // The style editor shows the selected style.
    void StyleChanged() {
        const TStyleLook* s = Current();
        // The flag makes FontStyleChanged ignore clicks raised by SetChecked. Otherwise a click
        // from the bold box could store the new style with the italic state of the previously
        // selected one.
        FSelfChange = true;
        FBold->SetChecked(s && s->bold);
        FItalic->SetChecked(s && s->italic);
        FSelfChange = false;
    }
    void PickColor(bool fore) {
        const TStyleLook* s = Current();
        if (!s) return;
        // The edit is made on a whole copy because Put takes a complete look; the fields not
        // touched here keep their values.
        TStyleLook look = *s;
        COLORREF c = Bgr(fore ? look.fore : look.back);
        if (!ChooseColor(c)) return;
        (fore ? look.fore : look.back) = Rgb(c);
        Put(look);
    }
    void FontStyleChanged() {
        const TStyleLook* s = Current();
        if (FSelfChange || !s) return;
        TStyleLook look = *s;
        look.bold = FBold->Checked();
        look.italic = FItalic->Checked();
        Put(look);
    }
    // A click in the sample picks the style that draws the text at the caret.
    void PreviewClicked() {
        // The path is caret position, style number at that position, style name, list index. A
        // style whose name is not in the list gives -1 and leaves the selection as it was.
        const LRESULT pos = ::SendMessageW(FPreview, SCI_GETCURRENTPOS, 0, 0);
        const int style = int(::SendMessageW(FPreview, SCI_GETSTYLEAT, WPARAM(pos), 0));
        const int i = FList->Items()->IndexOf(SqlStyleName(style));
        if (i < 0) return;
        FList->SetItemIndex(i);
        StyleChanged();
    }

    void WndProc(TMessage& m) override {
        if (m.Msg == WM_NOTIFY) {
            const auto* scn = reinterpret_cast<const SCNotification*>(m.LParam);
            // The sample also sends this notification for scrolling and content changes; only a
            // selection change may move the list.
            if (scn->nmhdr.hwndFrom == FPreview && scn->nmhdr.code == SCN_UPDATEUI &&
                (scn->updated & SC_UPDATE_SELECTION))
                PreviewClicked();
        }
        TForm::WndProc(m);
    }

private:
    TStyleSet FStyles;
    TStyleSet* FResult;
    TListBox* FList = nullptr;
    TCheckBox *FBold = nullptr, *FItalic = nullptr;
    HWND FPreview = nullptr;
    bool FSelfChange = false;

    // The list was filled in the order of Styles(), so its index is also the index into the set;
    // sorting the list would break this. The pointer refers into FStyles, so take it afresh after
    // a Put.
    const TStyleLook* Current() const {
        const int i = FList->ItemIndex();
        return i >= 0 && i < int(FStyles.Styles().size()) ? &FStyles.Styles()[std::size_t(i)] : nullptr;
    }
    void Put(const TStyleLook& look) {
        FStyles.Put(look);
        ApplyMemoStyles(FPreview, FStyles);
    }
};

} // namespace

TForm* CreateStyleOptionsDialog(const TStyleSet& styles, TSqlDialect dialect, TStyleSet* result) {
    return new TStyleOptionsForm(styles, dialect, result);
}

// The form edits a copy, so on cancel the shared styles were never touched and result is simply
// discarded.
bool ExecuteStyleOptions(TSqlDialect dialect) {
    TStyleSet result;
    std::unique_ptr<TForm> f(CreateStyleOptionsDialog(SharedRes().CommonStyles(), dialect, &result));
    if (f->ShowModal() != mrOk) return false;
    SharedRes().SetCommonStyles(result);
    return true;
}

} // namespace qv
