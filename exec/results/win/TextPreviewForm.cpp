/*
 * Shows a text in a preview window, either read-only beside the program or editable in a modal
 * run. ShowTextPreview frees the former window, fills a new one through Setup and, for an editable
 * text, copies the memo back only when Save ended the run. The memo is a Scintilla window outside
 * the forms layer, so TMemoSubClass carries its keys and text changes to the form. gTextPrv and
 * gModalRunning are plain globals that keep it to one preview at a time.
 */
#include "exec/results/win/TextPreviewForm.h"

#include "Scintilla.h"

#include "exec/results/TextPreview.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/win/Subclass.h"
#include "ui/IniFile.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

TBaseForm* gTextPrv = nullptr;
// True while ShowModal runs. That run deletes its own form, so nobody else may free it meanwhile.
bool gModalRunning = false;

constexpr int kMargin = 8, kBarHeight = 36, kButtonW = 75, kButtonH = 25;
// Posted to the form once it shows: the memo takes the focus after the form has given it to
// its first control (the memo is no control of the forms layer, so it cannot be that one).
constexpr UINT wmFocusMemo = WM_APP + 0x3A0;

} // namespace

// The memo's subclass: the read-only window's copy and select-all keys, Escape in both kinds,
// and each change of the text told to the form.
class TMemoSubClass : public TSubclass {
public:
    // Hooks the window in the body, after form_ is bound, because WndProc uses form_ as soon as
    // messages arrive.
    TMemoSubClass(HWND memo, TfmTextPrv& form) : TSubclass(memo, false), form_(form) { SetSubclassed(true); }
    // Unhooks while the object is still whole, before the base destructor starts.
    ~TMemoSubClass() override { SetSubclassed(false); }
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_KEYDOWN) {
            const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0,
                       alt = ::GetKeyState(VK_MENU) < 0;
            // Keys decided here return 0 and never reach the memo; Pass leaves the switch and goes
            // on to the normal handling.
            switch (DecidePreviewKey(std::uint32_t(wParam), ctrl, shift, alt, !form_.editable)) {
                case TPreviewKey::Copy:
                    ::SendMessageW(wnd, WM_COPY, 0, 0);
                    return 0;
                case TPreviewKey::SelectAll:
                    ::SendMessageW(wnd, EM_SETSEL, 0, -1);
                    return 0;
                case TPreviewKey::Close:
                    form_.CloseWindow();
                    return 0;
                case TPreviewKey::Pass:
                    break;
            }
        }
        // The memo handles the message first, so TextChanged asks for its state afterwards.
        const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
        if (msg == WM_APP_TEXTCHANGED) form_.TextChanged();
        return r;
    }

private:
    TfmTextPrv& form_;
};

QV_IMPLEMENT_CLASS(TfmTextPrv);
void TfmTextPrv::DefineProps(TClassBuilder<TfmTextPrv>&) {}

TfmTextPrv::TfmTextPrv(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmTextPrv");
    SetBorderStyle(bsSizeToolWin);
    SetPosition(poScreenCenter);
    FKeyPreview = true;
    Constraints().MinWidth = kTextPrvMinWidth;
    Constraints().MinHeight = kTextPrvMinHeight;
    // The memo is created as a child of Handle(), so the form's window has to exist by then.
    HandleNeeded();
    SetClientWidth(560);
    SetClientHeight(380);
    RegisterSynMemoClasses();
    Memo = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE, 0, 0, 100, 100, Handle(),
                             nullptr, nullptr, nullptr);
    if (!Memo) throw std::runtime_error("the preview's memo could not be created");
    SharedRes().InitEditor(Memo);
    SetMemoGutter(Memo, false);
    ::SendMessageW(Memo, SCI_SETTABWIDTH, 4, 0);
    chbLW = NewControl<TCheckBox>(this, this, L"chbLW", 0, 0, 90, 17, L"Line wrap");
    btnSave = NewControl<TButton>(this, this, L"btnSave", 0, 0, kButtonW, kButtonH, L"Save");
    // Save ends the modal run with mrOk, the one result for which ShowTextPreview takes over the
    // text.
    btnSave->FModalResult = mrOk;
    btnSave->SetEnabled(false);
    btnSave->SetVisible(false);
    btnClose = NewControl<TButton>(this, this, L"btnClose", 0, 0, kButtonW, kButtonH, L"Close");
    chbLW->OnClick = [this](TObject*) { SetWordWrap(chbLW->Checked()); };
    btnClose->OnClick = [this](TObject*) { CloseWindow(); };
    // Covers the closing key while the check box or a button has the focus; the memo's own keys go
    // through TMemoSubClass. Copy and select-all are not acted on here.
    OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) {
        if (DecidePreviewKey(key, shift.Contains(ssCtrl), shift.Contains(ssShift), shift.Contains(ssAlt), !editable) ==
            TPreviewKey::Close) {
            key = 0;
            CloseWindow();
        }
    };
    // Set only after the controls exist: Layout checks Memo for null but not the check box or the
    // buttons.
    OnResize = [this](TObject*) { Layout(); };
    OnShow = [this](TObject*) { ::PostMessageW(Handle(), wmFocusMemo, 0, 0); };
    InitForm(&gTextPrv, L"Text", bfSaveState);
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
    SetWordWrap(true);
    Layout();
}

TfmTextPrv::~TfmTextPrv() {
    // The subclass goes first, while the memo's window still exists to be unhooked. The window may
    // already be gone with its parent, hence the IsWindow test.
    subclass.reset();
    if (Memo && ::IsWindow(Memo)) ::DestroyWindow(Memo);
}

void TfmTextPrv::WndProc(TMessage& m) {
    if (m.Msg == wmFocusMemo) {
        // The message was posted, so the form may have been hidden again before it arrives.
        if (Memo && ::IsWindowVisible(Handle())) ::SetFocus(Memo);
        m.Result = 0;
        return;
    }
    TBaseForm::WndProc(m);
}

// At a client size of 560 by 380 the memo gets 560 by 344, the buttons sit at y 349, Close at x
// 477 and Save at x 396. A window lower than the bar gives the memo height 0, not a negative one.
void TfmTextPrv::Layout() {
    const int w = ClientWidth(), h = ClientHeight();
    if (Memo) ::MoveWindow(Memo, 0, 0, w, std::max(0, h - kBarHeight), TRUE);
    const int y = h - kBarHeight + (kBarHeight - kButtonH) / 2;
    chbLW->SetBounds(kMargin, y + (kButtonH - 17) / 2, 90, 17);
    btnClose->SetBounds(w - kMargin - kButtonW, y, kButtonW, kButtonH);
    btnSave->SetBounds(w - kMargin - 2 * kButtonW - 6, y, kButtonW, kButtonH);
}

void TfmTextPrv::SetWordWrap(bool wrap) {
    // The check stops a loop: if SetChecked raises OnClick, the nested call finds the box already
    // right and does not set it again.
    if (chbLW->Checked() != wrap) chbLW->SetChecked(wrap);
    const TPreviewBars bars = PreviewBars(wrap);
    ::SendMessageW(Memo, SCI_SETWRAPMODE, wrap ? SC_WRAP_WORD : SC_WRAP_NONE, 0);
    ::SendMessageW(Memo, SCI_SETHSCROLLBAR, bars.horz, 0);
    ::SendMessageW(Memo, SCI_SETVSCROLLBAR, bars.vert, 0);
}

// Read-only is lifted first because Scintilla refuses changes to a read-only document, and set
// last. Emptying the undo buffer keeps the user from undoing back to the state before the fill,
// and the save point makes Modified() start as false.
void TfmTextPrv::Setup(const std::wstring& caption, const std::wstring& text, bool editable_) {
    editable = editable_;
    SetCaption(caption.empty() ? L"Text" : caption);
    ::SendMessageW(Memo, SCI_SETREADONLY, 0, 0);
    ::SendMessageW(Memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(Memo, SCI_EMPTYUNDOBUFFER, 0, 0);
    ::SendMessageW(Memo, SCI_SETSAVEPOINT, 0, 0);
    ::SendMessageW(Memo, SCI_GOTOPOS, 0, 0);
    ::SendMessageW(Memo, SCI_SETREADONLY, editable ? 0 : 1, 0);
    btnSave->SetVisible(PreviewSaveVisible(editable));
    btnSave->SetEnabled(PreviewSaveEnabled(editable, false));
    // Attached after the fill, so that setting the first text is not reported to the form as a
    // user's change.
    subclass = std::make_unique<TMemoSubClass>(Memo, *this);
}

// The buffer needs one place more for the closing null, which WM_GETTEXT leaves out of its count:
// 5 characters need a buffer of 6, cut back to 5.
std::wstring TfmTextPrv::MemoText() const {
    const int n = int(::SendMessageW(Memo, WM_GETTEXTLENGTH, 0, 0));
    std::wstring s(size_t(n) + 1, L'\0');
    s.resize(size_t(::SendMessageW(Memo, WM_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

// Measured from the save point set in Setup, so undoing every change makes it false again and Save
// is disabled.
bool TfmTextPrv::Modified() const { return ::SendMessageW(Memo, SCI_GETMODIFY, 0, 0) != 0; }

void TfmTextPrv::TextChanged() { btnSave->SetEnabled(PreviewSaveEnabled(editable, Modified())); }

// A modal run ends as cancelled, which leaves the caller's text alone.
void TfmTextPrv::CloseWindow() {
    if (Modal())
        SetModalResult(mrCancel);
    else
        Close();
}

void TfmTextPrv::SaveState(TIniFile& ini) {
    TBaseForm::SaveState(ini);
    ini.WriteBool(kTextPrvSection, kTextPrvWordWrap, chbLW->Checked());
}

void TfmTextPrv::LoadState(const TIniFile& ini) {
    TBaseForm::LoadState(ini);
    // Without a stored value the box keeps its present state.
    SetWordWrap(ini.ReadBool(kTextPrvSection, kTextPrvWordWrap, chbLW->Checked()));
}

TfmTextPrv* OpenTextPreview() { return static_cast<TfmTextPrv*>(gTextPrv); }

void FreeTextPreview() {
    if (gModalRunning) return; // its own run frees it
    delete gTextPrv;
    gTextPrv = nullptr;
}

// For a read-only text true means the window was shown; for an editable one it means Save was
// chosen. In every other case the text is left unchanged.
bool ShowTextPreview(const std::wstring& caption, std::wstring& text, bool editable) {
    if (gModalRunning) return false; // a modal preview waits for its user: never pulled away
    FreeTextPreview();
    auto* f = new TfmTextPrv(nullptr);
    try {
        f->Setup(caption, text, editable);
    } catch (...) {
        delete f;
        throw;
    }
    if (!editable) {
        f->Show();
        return true;
    }
    // Closing must not run CloseForm here: MemoText, SaveFormState and the delete below still need
    // the form after ShowModal.
    f->OnClose = nullptr;
    gModalRunning = true;
    int result = mrCancel;
    try {
        result = f->ShowModal();
    } catch (...) {
        // Reset on this path too; left at true, it would make every later preview return false.
        gModalRunning = false;
        delete f;
        throw;
    }
    gModalRunning = false;
    const bool saved = result == mrOk;
    if (saved) text = f->MemoText();
    f->SaveFormState();
    delete f;
    return saved;
}

} // namespace qv
