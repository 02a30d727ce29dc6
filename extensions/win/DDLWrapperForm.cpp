/*
 * Hosts an extension's form in a dialog, adds a page with the SQL its script composes, and saves,
 * exports or opens that SQL. The constructor builds the frame, then Wrap docks the form, creates
 * the model and hooks the page changes; the button handlers do nothing until the model exists.
 * Composing and running are left to the model, while this form shows its text and messages.
 * Execute runs the whole sequence modally. Open wrappers are listed from constructor to
 * destructor, which Wrap uses to offset a new dialog from the previous one.
 */
#include "extensions/win/DDLWrapperForm.h"

#include <algorithm>

#include "foundation/prefs/PrefsPlatform.h"
#include "script/ScriptValue.h"
#include "ui/win/BaseForm.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

// Holds plain pointers in order of creation and owns none of them, so the last entry is the newest
// wrapper.
std::vector<TExtDDLWrapperForm*>& Wrappers() {
    static std::vector<TExtDDLWrapperForm*> w;
    return w;
}

constexpr int kClientW = 994, kClientH = 572, kBottom = 45;

// The wizard's picture: a blue band with a database drawn in white.
HBITMAP WizardPicture(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the rows run from the top down, so pixel (x, y) is px[y * w + x].
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp) return nullptr;
    auto* px = static_cast<uint32_t*>(bits);
    for (int y = 0; y < h; ++y) {
        // Runs from 0 at the top row to 1 at the bottom, taking the colour from (34, 78, 140) to
        // (94, 158, 220). A height of one would otherwise divide by zero.
        const double t = h > 1 ? double(y) / (h - 1) : 0;
        const auto r = uint32_t(34 + t * 60), g = uint32_t(78 + t * 80), b = uint32_t(140 + t * 80);
        for (int x = 0; x < w; ++x) px[y * w + x] = (r << 16) | (g << 8) | b;
    }
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    // The hollow brush keeps the ellipse from painting over the blue band.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    const int cx = w / 2, top = h / 3, cw = w / 3, ch = 22, body = 70;
    // Arc draws counterclockwise from its first point to its second, so the order of the points
    // picks the half. Here it goes from right to left, the upper half; the bottom rim further down
    // swaps them to get the lower half.
    for (int k = 0; k < 3; ++k)
        ::Arc(dc, cx - cw, top + k * body / 3 - ch / 2, cx + cw, top + k * body / 3 + ch / 2, cx + cw,
              top + k * body / 3, cx - cw, top + k * body / 3);
    ::Ellipse(dc, cx - cw, top - ch / 2, cx + cw, top + ch / 2);
    ::MoveToEx(dc, cx - cw, top, nullptr);
    ::LineTo(dc, cx - cw, top + body);
    ::MoveToEx(dc, cx + cw, top, nullptr);
    ::LineTo(dc, cx + cw, top + body);
    ::Arc(dc, cx - cw, top + body - ch / 2, cx + cw, top + body + ch / 2, cx - cw, top + body, cx + cw, top + body);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return bmp;
}

// The owner frees the control and the parent shows it; here they are passed separately, though the
// constructor gives the form for both.
template <class T>
T* Add(TWinControl* parent, TComponent* owner, const wchar_t* caption, int x, int y, int w, int h) {
    auto* c = new T(owner);
    c->SetParent(parent);
    c->SetCaption(caption);
    c->SetBounds(x, y, w, h);
    return c;
}

// True for empty text as well. ScriptMenu relies on it before cutting wide characters down to
// single bytes.
bool AllAscii(const std::wstring& s) {
    return std::all_of(s.begin(), s.end(), [](wchar_t c) { return c < 0x80; });
}

} // namespace

const std::vector<TExtDDLWrapperForm*>& OpenDDLWrappers() { return Wrappers(); }

QV_IMPLEMENT_CLASS(TExtDDLWrapperForm);
void TExtDDLWrapperForm::DefineProps(TClassBuilder<TExtDDLWrapperForm>&) {}

// Leaves pcTabs unset and DDLCode without a parent, because Wrap first has to see whether the
// extension's form brings its own page control.
TExtDDLWrapperForm::TExtDDLWrapperForm(TComponent* owner) : TForm(owner) {
    Wrappers().push_back(this);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    HandleNeeded();
    SetClientWidth(kClientW);
    SetClientHeight(kClientH);
    const int lineTop = kClientH - kBottom - 2;
    imgWizardLeft = Add<TImage>(this, this, L"", 8, 8, 201, lineTop - 8 - 9);
    imgWizardLeft->FStretch = true;
    imgWizardLeft->SetAnchors(TAnchorSet{akLeft, akTop, akBottom});
    imgWizardLeft->SetBitmap(WizardPicture(201, lineTop - 17));
    lnWizardBevel = Add<TPanel>(this, this, L"", 8, lineTop, kClientW - 16, 2);
    lnWizardBevel->FBevelOuter = bvLowered;
    lnWizardBevel->FShowCaption = false;
    lnWizardBevel->SetAnchors(TAnchorSet{akLeft, akRight, akBottom});
    // The left edge is the picture's margin, its width and a gap: 8 + 201 + 8 = 217. The width is
    // then 994 - 217 - 8 = 769.
    FContent = Add<TPanel>(this, this, L"", 217, 8, kClientW - 217 - 8, lineTop - 16);
    FContent->FBevelOuter = bvNone;
    FContent->FShowCaption = false;
    FContent->SetAnchors(TAnchorSet{akLeft, akTop, akRight, akBottom});
    const int by = kClientH - kBottom + 10;
    chbCreate = Add<TCheckBox>(this, this, L"Create &new object", 8, by + 4, 200, 17);
    chbCreate->SetVisible(false);
    chbCreate->SetAnchors(TAnchorSet{akLeft, akBottom});
    chbCreate->OnClick = [this](TObject*) { CreateClick(); };
    // Buttons are 75 wide and 83 apart, counted back from the right: Save at 745, Script at 828,
    // Cancel at 911, which ends at 986 and leaves a margin of 8.
    brnSave = Add<TButton>(this, this, L"&Save", kClientW - 3 * 83 - 8 + 8, by, 75, 25);
    btnScript = Add<TButton>(this, this, L" Sc&ript \x25BE", kClientW - 2 * 83 - 8 + 8, by, 75, 25);
    btnCancel = Add<TButton>(this, this, L"&Cancel", kClientW - 83 - 8 + 8, by, 75, 25);
    for (TButton* b : {brnSave, btnScript, btnCancel}) b->SetAnchors(TAnchorSet{akRight, akBottom});
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    brnSave->OnClick = [this](TObject*) { SaveClick(); };
    DDLCode = new TqvSyntaxMemo(this);
    DDLCode->FReadOnly = true;
    dlgSaveDialog = new TSaveDialog(this);
    dlgSaveDialog->FTitle = L"Save SQL Script";
    dlgSaveDialog->FDefaultExt = L"sql";
    dlgSaveDialog->FFilter = kSqlFileFilter;
    dlgSaveDialog->FOptions.Include(ofOverwritePrompt);
    pmSave = new TPopupMenu(this);
    const wchar_t* items[] = {L"Save to File...", L"Copy to Clipboard", L"Open in Editor"};
    // The tag is the case number in ScriptMenu, so reordering the captions means reordering the
    // cases. It is captured by value because the loop variable is gone when the item is clicked.
    for (int tag = 0; tag < 3; ++tag) {
        auto* mi = new TMenuItem(pmSave);
        mi->FCaption = items[tag];
        mi->SetTag(tag);
        mi->OnClick = [this, tag](TObject*) { ScriptMenu(tag); };
        pmSave->Items()->Add(mi);
    }
    btnScript->OnClick = [this](TObject*) {
        RECT r;
        ::GetWindowRect(btnScript->Handle(), &r);
        pmSave->Popup(r.left, r.bottom, Handle());
    };
}

TExtDDLWrapperForm::~TExtDDLWrapperForm() {
    auto& w = Wrappers();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
    if (pcTabs) pcTabs->OnChange = nullptr; // the pages go while the form is destroyed
    FModel.reset();
}

void TExtDDLWrapperForm::CreateParams(TCreateParams& p) {
    TForm::CreateParams(p);
    p.ExStyle |= WS_EX_APPWINDOW; // its own taskbar button
}

// Call it once, after construction. A null form is accepted and leaves an empty "Definition" page.
// The SQL page must be added last, since PagesChanged recognises it by being the final page.
void TExtDDLWrapperForm::Wrap(TRunForm* form, const TfsRoutineInfo& sqlFunc, IqvExtenstionInterface* intf,
                              bool allowCreate) {
    TExtDDLWrapperForm* last = nullptr;
    // The constructor has already listed this dialog, so it is skipped to find the newest of the
    // others.
    for (TExtDDLWrapperForm* w : Wrappers())
        if (w != this) last = w;
    FEmbForm = form;
    // a form of one page control lends its pages; any other form is the "Definition" page
    auto* own = form && form->ControlCount() == 1 ? dynamic_cast<TPageControl*>(form->Controls(0)) : nullptr;
    if (own) {
        pcTabs = own;
        form->ManualDock(FContent);
    } else {
        pcTabs = new TPageControl(this);
        pcTabs->SetParent(FContent);
        pcTabs->SetAlign(alClient);
        auto* def = new TTabSheet(this);
        def->SetPageControl(pcTabs);
        def->SetCaption(L"Definition");
        def->FPadding = 8;
        if (form) form->ManualDock(def);
    }
    if (form) {
        // the extension's form closing itself closes the dialog
        form->OnClose = [this](TObject*, TCloseAction& action) {
            action = caFree;
            // Posted, not sent, so the embedded form can finish its own closing before the dialog
            // starts to close.
            if (HandleAllocated()) ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
        };
        SetCaption(form->Caption());
    }
    auto* sql = new TTabSheet(this);
    sql->SetPageControl(pcTabs);
    sql->SetCaption(L"SQL");
    sql->FPadding = 20;
    DDLCode->SetParent(sql);
    DDLCode->SetAlign(alClient);
    FModel = std::make_unique<TDDLWrapperModel>(sqlFunc, intf, allowCreate);
    // Done before the handler is hooked, so choosing the first page does not go through
    // PagesChanged.
    pcTabs->SetActivePageIndex(0);
    // A lent page control may come with a handler from the extension; it is kept here and still
    // called by PagesChanged.
    FPrevOnChange = pcTabs->OnChange;
    pcTabs->OnChange = [this](TObject*) { PagesChanged(); };
    btnScript->SetEnabled(FModel->HasConnection());
    if (FModel->HasConnection()) DDLCode->SetSqlLexer(FModel->DbType());
    chbCreate->SetVisible(FModel->CreateBoxVisible());
    if (form) AdjustComboBoxes(form);
    if (last && last->HandleAllocated()) {
        // Centring would override the offset. A previous dialog at (100, 50) puts this one at
        // (170, 120), so both captions stay visible.
        SetPosition(poDesigned);
        SetBounds(last->Left() + 70, last->Top() + 70, Width(), Height());
    }
}

int TExtDDLWrapperForm::Execute(TRunForm* form, const TfsRoutineInfo& sqlFunc, IqvExtenstionInterface* intf,
                                bool allowCreate) {
    // The wrapper lives until the return, so the result is read before it is destroyed.
    std::unique_ptr<TExtDDLWrapperForm> w(new TExtDDLWrapperForm(nullptr));
    w->Wrap(form, sqlFunc, intf, allowCreate);
    w->ShowModal();
    return w->Result();
}

// By now Wrap has docked the extension's form, so the walk from this dialog reaches its controls
// too.
void TExtDDLWrapperForm::DoShow() {
    TForm::DoShow();
    AttachMemos(this);
}

// Walks down the windowed controls, going no deeper at a list view or a syntax memo. List views
// get their window created early; memos get the connection's lexer and are handed to the
// interface.
void TExtDDLWrapperForm::AttachMemos(TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!w) continue;
        if (auto* lv = dynamic_cast<TListView*>(w)) {
            lv->HandleNeeded();
        } else if (auto* memo = dynamic_cast<TqvSyntaxMemo*>(w)) {
            // Wrap has already set up the dialog's own SQL memo.
            if (memo == DDLCode) continue;
            if (FModel && FModel->HasConnection()) memo->SetSqlLexer(FModel->DbType());
            if (FModel && FModel->Intf()) FModel->Intf()->AttachEditorWindow(memo->Handle());
        } else {
            AttachMemos(w);
        }
    }
}

void TExtDDLWrapperForm::PagesChanged() {
    if (FDestroying) return;
    // The extension's handler goes first, so whatever it changes in the form is there when the SQL
    // is composed. With three pages, index 2 composes and 0 and 1 do not.
    if (FPrevOnChange) FPrevOnChange(pcTabs);
    if (pcTabs->ActivePageIndex() == pcTabs->PageCount() - 1) RefreshSql();
}

void TExtDDLWrapperForm::RefreshSql() {
    if (FModel) DDLCode->SetMemoText(FModel->RefreshSql());
}

void TExtDDLWrapperForm::CreateClick() {
    // The model takes the new choice and returns the matching text, so the memo is right even
    // while another page is in front.
    if (FModel) DDLCode->SetMemoText(FModel->SetCreate(chbCreate->Checked()));
}

void TExtDDLWrapperForm::SaveClick() {
    if (!FModel) return;
    std::wstring msg;
    switch (FModel->Save(msg)) {
        case TDDLWrapperModel::srSaved:
            // A modal dialog ends through its modal result, which lets ShowModal return in
            // Execute; one shown otherwise has to close itself.
            if (Modal())
                SetModalResult(mrOk);
            else
                Close();
            break;
        // Here and in the cases below the dialog stays open, so the user can correct the form and
        // save again.
        case TDDLWrapperModel::srNoChanges:
            MessageDlg(msg, mtWarning, TMsgDlgButtons{mbOK});
            break;
        case TDDLWrapperModel::srFailed:
        case TDDLWrapperModel::srNoConnection:
            MessageDlg(msg, mtError, TMsgDlgButtons{mbOK});
            break;
        // Nothing was composed and no message is shown from here; the dialog just stays.
        case TDDLWrapperModel::srNotComposed:
            break;
    }
}

void TExtDDLWrapperForm::ScriptMenu(int tag) {
    if (!FModel) return;
    std::wstring sql, msg;
    // The text comes from the model, not the memo, so the menu works without the SQL page having
    // been opened. An empty message means there is nothing to tell the user.
    if (!FModel->ScriptText(sql, msg)) {
        if (!msg.empty()) MessageDlg(msg, mtWarning, TMsgDlgButtons{mbOK});
        return;
    }
    switch (tag) {
        case 0: {
            if (!dlgSaveDialog->Execute()) return;
            // plain text stays plain; anything else keeps every character as UTF-8 with its mark
            std::string bytes =
                AllAscii(sql) ? std::string(sql.begin(), sql.end()) : "\xEF\xBB\xBF" + fs::ToUtf8(fs::ToU(sql));
            // An empty string means the file was written; otherwise it is the reason in UTF-8,
            // converted for the message box.
            std::string err = SaveFileWhole(dlgSaveDialog->FFileName, bytes);
            if (!err.empty()) MessageDlg(fs::FromU(fs::Utf8ToU(err)), mtError, TMsgDlgButtons{mbOK});
            break;
        }
        case 1:
            CopyTextToClipboard(sql);
            break;
        case 2:
            FModel->OpenInEditor(sql);
            break;
    }
}

} // namespace qv
