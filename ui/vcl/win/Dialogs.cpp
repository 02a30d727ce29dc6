// Message and input forms, and the common dialogs.
#include "ui/vcl/win/Dialogs.h"
#include "ui/vcl/win/LogFileDialog.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>

#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

struct TBtnInfo {
    const wchar_t* caption;
    int result;
};
const TBtnInfo btnInfo[] = {
    {L"&Yes", mrYes},
    {L"&No", mrNo},
    {L"OK", mrOk},
    {L"Cancel", mrCancel},
    {L"&Abort", mrAbort},
    {L"&Retry", mrRetry},
    {L"&Ignore", mrIgnore},
    {L"&All", mrAll},
    {L"N&o to All", mrNoToAll},
    {L"Yes to &All", mrYesToAll},
    {L"&Help", mrNone},
    {L"&Close", mrClose},
};

const wchar_t* TypeCaption(TMsgDlgType t) {
    switch (t) {
        case mtWarning:
            return L"Warning";
        case mtError:
            return L"Error";
        case mtInformation:
            return L"Information";
        case mtConfirmation:
            return L"Confirm";
        default:
            return L"Quorvane";
    }
}

// The system icon of a message type, drawn by a small graphic control.
class TMsgIcon : public TGraphicControl {
public:
    TMsgIcon(TComponent* owner, LPCWSTR icon) : TGraphicControl(owner), FIcon(::LoadIconW(nullptr, icon)) {}
    void PaintTo(HDC dc) override {
        if (FIcon) ::DrawIconEx(dc, 0, 0, FIcon, 32, 32, 0, nullptr, DI_NORMAL);
    }

private:
    HICON FIcon;
};

SIZE TextExtent(TFont* font, const std::wstring& text, int maxWidth) {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font->Handle());
    RECT r{0, 0, maxWidth, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return {r.right, r.bottom};
}

HWND OwnerWindow() {
    if (TCustomForm* m = ModalForm()) return m->Handle();
    return ::GetActiveWindow();
}

} // namespace

TForm* CreateMessageDialog(const std::wstring& msg, TMsgDlgType type, TMsgDlgButtons buttons) {
    auto* form = new TForm(nullptr);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(TypeCaption(type));
    form->HandleNeeded();
    const int margin = 11, gap = 6, btnW = 75, btnH = 25;
    int x = margin;
    LPCWSTR iconId = type == mtWarning        ? IDI_WARNING
                     : type == mtError        ? IDI_ERROR
                     : type == mtInformation  ? IDI_INFORMATION
                     : type == mtConfirmation ? IDI_QUESTION
                                              : nullptr;
    if (iconId) {
        auto* icon = new TMsgIcon(form, iconId);
        icon->SetParent(form);
        icon->SetBounds(margin, margin, 32, 32);
        x += 32 + 12;
    }
    auto* text = new TLabel(form);
    text->SetName(L"Message");
    text->FAutoSize = false;
    text->FWordWrap = true;
    text->SetParent(form);
    const SIZE extL = TextExtent(form->Font(), msg, 440);
    const struct { int cx, cy; } ext{static_cast<int>(extL.cx), static_cast<int>(extL.cy)};
    text->SetBounds(x, margin + (iconId && ext.cy < 32 ? (32 - ext.cy) / 2 : 0), ext.cx, ext.cy);
    text->SetCaption(msg);

    std::vector<TMsgDlgBtn> list;
    for (int b = mbYes; b <= mbClose; ++b)
        if (buttons.Contains(static_cast<TMsgDlgBtn>(b))) list.push_back(static_cast<TMsgDlgBtn>(b));
    if (list.empty()) list.push_back(mbOK);
    const int rowW = static_cast<int>(list.size()) * btnW + (static_cast<int>(list.size()) - 1) * gap;
    const int textBottom = std::max(text->Top() + ext.cy, iconId ? margin + 32 : 0);
    const int clientW = std::max({x + ext.cx + margin, rowW + 2 * margin, 200});
    const int btnTop = textBottom + 14;
    TMsgDlgBtn defBtn = buttons.Contains(mbOK) ? mbOK : buttons.Contains(mbYes) ? mbYes : list.front();
    TMsgDlgBtn cancelBtn = buttons.Contains(mbCancel) ? mbCancel
                           : buttons.Contains(mbNo)   ? mbNo
                           : buttons.Contains(mbOK)   ? mbOK
                                                      : list.back();
    int bx = (clientW - rowW) / 2;
    for (TMsgDlgBtn b : list) {
        auto* btn = new TButton(form);
        btn->SetParent(form);
        btn->SetCaption(btnInfo[b].caption);
        btn->FModalResult = btnInfo[b].result;
        btn->SetBounds(bx, btnTop, btnW, btnH);
        btn->SetDefault(b == defBtn);
        btn->FCancel = b == cancelBtn;
        if (b == defBtn) form->SetActiveControl(btn);
        bx += btnW + gap;
    }
    form->SetClientWidth(clientW);
    form->SetClientHeight(btnTop + btnH + margin);
    return form;
}

int MessageDlg(const std::wstring& msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    std::unique_ptr<TForm> form(CreateMessageDialog(msg, type, buttons));
    return form->ShowModal();
}

void ShowMessage(const std::wstring& msg) { MessageDlg(msg, mtCustom, TMsgDlgButtons{mbOK}); }

TForm* CreateInputQueryDialog(const std::wstring& caption, const std::wstring& prompt, const std::wstring& value) {
    auto* form = new TForm(nullptr);
    form->SetBorderStyle(bsDialog);
    form->SetPosition(poScreenCenter);
    form->SetCaption(caption);
    form->HandleNeeded();
    const int margin = 11, w = 300;
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetLeft(margin);
    label->SetTop(margin);
    label->SetCaption(prompt);
    auto* edit = new TEdit(form);
    edit->SetName(L"Edit");
    edit->SetParent(form);
    edit->SetBounds(margin, label->Top() + label->Height() + 4, w - 2 * margin, 21);
    edit->SetCaption(value);
    label->FFocusControl = edit;
    const int top = edit->Top() + edit->Height() + 14;
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetCaption(L"OK");
    ok->FModalResult = mrOk;
    ok->SetDefault(true);
    ok->SetBounds(w - margin - 2 * 75 - 6, top, 75, 25);
    auto* cancel = new TButton(form);
    cancel->SetParent(form);
    cancel->SetCaption(L"Cancel");
    cancel->FModalResult = mrCancel;
    cancel->FCancel = true;
    cancel->SetBounds(w - margin - 75, top, 75, 25);
    form->SetClientWidth(w);
    form->SetClientHeight(top + 25 + margin);
    form->SetActiveControl(edit);
    edit->SelectAll();
    return form;
}

bool InputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) {
    std::unique_ptr<TForm> form(CreateInputQueryDialog(caption, prompt, value));
    auto* edit = static_cast<TEdit*>(form->FindComponent(L"Edit"));
    if (form->ShowModal() != mrOk) return false;
    value = edit->GetText();
    return true;
}

// ---- common dialogs

QV_IMPLEMENT_CLASS(TOpenDialog);
void TOpenDialog::DefineProps(TClassBuilder<TOpenDialog>& b) {
    b.Prop(L"DefaultExt", &TOpenDialog::FDefaultExt);
    b.Prop(L"FileName", &TOpenDialog::FFileName);
    b.Prop(L"Filter", &TOpenDialog::FFilter);
    b.Prop(L"FilterIndex", &TOpenDialog::FFilterIndex).Default(1);
    b.Prop(L"InitialDir", &TOpenDialog::FInitialDir);
    b.Prop(L"Options", &TOpenDialog::FOptions).Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
    b.Prop(L"Title", &TOpenDialog::FTitle);
}
QV_IMPLEMENT_CLASS(TSaveDialog);
void TSaveDialog::DefineProps(TClassBuilder<TSaveDialog>&) {}

TOpenDialog::TOpenDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenDialog::Execute() {
    std::wstring filter = FFilter;
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter.append(2, L'\0');
    std::vector<wchar_t> buf(32768, L'\0');
    std::copy_n(FFileName.begin(), std::min(FFileName.size(), buf.size() - 1), buf.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = OwnerWindow();
    ofn.lpstrFilter = FFilter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(FFilterIndex);
    ofn.lpstrFile = buf.data();
    ofn.nMaxFile = static_cast<DWORD>(buf.size());
    ofn.lpstrInitialDir = FInitialDir.empty() ? nullptr : FInitialDir.c_str();
    ofn.lpstrTitle = FTitle.empty() ? nullptr : FTitle.c_str();
    ofn.lpstrDefExt = FDefaultExt.empty() ? nullptr : FDefaultExt.c_str();
    ofn.Flags = OFN_EXPLORER;
    if (FOptions.Contains(ofOverwritePrompt)) ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (FOptions.Contains(ofHideReadOnly)) ofn.Flags |= OFN_HIDEREADONLY;
    if (FOptions.Contains(ofAllowMultiSelect)) ofn.Flags |= OFN_ALLOWMULTISELECT;
    if (FOptions.Contains(ofPathMustExist)) ofn.Flags |= OFN_PATHMUSTEXIST;
    if (FOptions.Contains(ofFileMustExist)) ofn.Flags |= OFN_FILEMUSTEXIST;
    if (FOptions.Contains(ofNoChangeDir)) ofn.Flags |= OFN_NOCHANGEDIR;
    if (FOptions.Contains(ofEnableSizing)) ofn.Flags |= OFN_ENABLESIZING;
    const BOOL ok = FSave ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
    if (!ok) return false;
    Files.clear();
    FFilterIndex = static_cast<int>(ofn.nFilterIndex);
    // Multi-select: the folder, then the names, each ended by a NUL; one name: the full path.
    const std::wstring first(buf.data());
    const wchar_t* p = buf.data() + first.size() + 1;
    if (FOptions.Contains(ofAllowMultiSelect) && *p) {
        for (; *p; p += wcslen(p) + 1) Files.push_back(first + L"\\" + p);
    } else {
        Files.push_back(first);
    }
    FFileName = Files.front();
    return true;
}

QV_IMPLEMENT_CLASS(TColorDialog);
void TColorDialog::DefineProps(TClassBuilder<TColorDialog>& b) { b.Prop(L"Color", &TColorDialog::FColor); }

bool TColorDialog::Execute() {
    static COLORREF custom[16]{};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = OwnerWindow();
    cc.rgbResult = ColorToRGB(FColor);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!::ChooseColorW(&cc)) return false;
    FColor = static_cast<TColor>(cc.rgbResult);
    return true;
}

QV_IMPLEMENT_CLASS(TFontDialog);
void TFontDialog::DefineProps(TClassBuilder<TFontDialog>& b) { b.Prop(L"Font", &TFontDialog::Font); }

TFontDialog::TFontDialog(TComponent* owner) : TComponent(owner), FFont(new TFont) {}
TFontDialog::~TFontDialog() { delete FFont; }

bool TFontDialog::Execute() {
    LOGFONTW lf{};
    ::GetObjectW(FFont->Handle(), sizeof(lf), &lf);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof(cf);
    cf.hwndOwner = OwnerWindow();
    cf.lpLogFont = &lf;
    cf.rgbColors = ColorToRGB(FFont->FColor);
    cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_EFFECTS;
    if (!::ChooseFontW(&cf)) return false;
    FFont->FName = lf.lfFaceName;
    FFont->FHeight = lf.lfHeight;
    TFontStyles st;
    if (lf.lfWeight >= FW_BOLD) st.Include(fsBold);
    if (lf.lfItalic) st.Include(fsItalic);
    if (lf.lfUnderline) st.Include(fsUnderline);
    if (lf.lfStrikeOut) st.Include(fsStrikeOut);
    FFont->FStyle = st;
    FFont->FColor = static_cast<TColor>(cf.rgbColors);
    FFont->Changed();
    return true;
}

bool SelectDirectory(const std::wstring& caption, std::wstring& dir) {
    BROWSEINFOW bi{};
    bi.hwndOwner = OwnerWindow();
    bi.lpszTitle = caption.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    bi.lpfn = [](HWND wnd, UINT msg, LPARAM, LPARAM data) CALLBACK -> int {
        if (msg == BFFM_INITIALIZED && data) ::SendMessageW(wnd, BFFM_SETSELECTIONW, TRUE, data);
        return 0;
    };
    bi.lParam = reinterpret_cast<LPARAM>(dir.c_str());
    PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&bi);
    if (!pidl) return false;
    wchar_t path[MAX_PATH]{};
    const bool ok = ::SHGetPathFromIDListW(pidl, path) != FALSE;
    ::CoTaskMemFree(pidl);
    if (ok) dir = path;
    return ok;
}

bool ChooseLogFile(std::wstring& name) {
    TSaveDialog dlg(nullptr);
    dlg.FTitle = L"Log File";
    dlg.FDefaultExt = L"log";
    dlg.FFilter = L"Log Files (*.log)|*.log|All Files (*.*)|*.*";
    dlg.FFileName = name;
    if (!dlg.Execute()) return false;
    name = dlg.FFileName;
    return true;
}

} // namespace qv
