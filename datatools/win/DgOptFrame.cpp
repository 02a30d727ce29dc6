#include "datatools/win/DgOptFrame.h"

#include <algorithm>

#include "exec/export/CodePages.h"
#include "ui/vcl/win/LogFileDialog.h"

namespace qv {

namespace {

void FillList(TComboBox* c, const wchar_t* const* items, size_t n) {
    for (size_t i = 0; i < n; ++i) c->Items()->Add(items[i]);
}

int CurSel(TComboBox* c) { return c->HandleAllocated() ? int(::SendMessageW(c->Handle(), CB_GETCURSEL, 0, 0)) : -1; }
void SetSel(TComboBox* c, int i) { c->SetItemIndex(i); }

} // namespace

QV_IMPLEMENT_CLASS(TfrmDGOptions);
void TfrmDGOptions::DefineProps(TClassBuilder<TfrmDGOptions>&) {}

TfrmDGOptions::TfrmDGOptions(TComponent* owner) : TPanel(owner) {
    FBevelOuter = bvNone;
    FShowCaption = false;
    SetBounds(0, 0, 560, 260);
    gbControl = NewControl<TGroupBox>(this, this, L"gbControl", 8, 4, 330, 200, L"Control");
    chbCommit = NewControl<TCheckBox>(this, gbControl, L"chbCommit", 10, 22, 180, 19, L"Commit Inserted Data After:");
    cbBatchRows = NewControl<TComboBox>(this, gbControl, L"cbBatchRows", 195, 20, 80, 23);
    FillList(cbBatchRows, kBatchRowsItems, std::size(kBatchRowsItems));
    lblRows = NewControl<TLabel>(this, gbControl, L"lblRows", 280, 24, 30, 15, L"rows");
    chbStopProc =
        NewControl<TCheckBox>(this, gbControl, L"chbStopProc", 10, 50, 180, 19, L"Stop Generating Data After:");
    cbErrStop = NewControl<TComboBox>(this, gbControl, L"cbErrStop", 195, 48, 125, 23);
    cbErrStop->SetStyle(csDropDownList);
    FillList(cbErrStop, kErrStopItems, std::size(kErrStopItems));
    lblCreateTables = NewControl<TLabel>(this, gbControl, L"lblCreateTables", 10, 81, 120, 15, L"Create Tables:");
    cbCreateTbls = NewControl<TComboBox>(this, gbControl, L"cbCreateTbls", 195, 77, 125, 23);
    cbCreateTbls->SetStyle(csDropDownList);
    FillList(cbCreateTbls, kCreateTablesItems, std::size(kCreateTablesItems));
    chbDisTrg = NewControl<TCheckBox>(this, gbControl, L"chbDisTrg", 10, 106, 150, 19, L"Disable Triggers");
    chbDisCon = NewControl<TCheckBox>(this, gbControl, L"chbDisCon", 170, 106, 150, 19, L"Disable Constraints");
    lblInsKind = NewControl<TLabel>(this, gbControl, L"lblInsKind", 10, 137, 140, 15, L"Insert Values Method:");
    cbInsKind = NewControl<TComboBox>(this, gbControl, L"cbInsKind", 140, 133, 180, 23);
    cbInsKind->SetStyle(csDropDownList);
    FillList(cbInsKind, kInsKindItems, std::size(kInsKindItems));
    lblSqlSize = NewControl<TLabel>(this, gbControl, L"lblSqlSize", 10, 167, 140, 15, L"Maximum Query Size:");
    cbSQLSize = NewControl<TComboBox>(this, gbControl, L"cbSQLSize", 140, 163, 80, 23);
    FillList(cbSQLSize, kSqlSizeItems, std::size(kSqlSizeItems));
    lblKb = NewControl<TLabel>(this, gbControl, L"lblKb", 225, 167, 20, 15, L"kB");

    gbFormat = NewControl<TGroupBox>(this, this, L"gbFormat", 346, 4, 206, 112, L"Format");
    lblDateFormat = NewControl<TLabel>(this, gbFormat, L"lblDateFormat", 10, 24, 80, 15, L"Date Format:");
    cbDateFormat = NewControl<TComboBox>(this, gbFormat, L"cbDateFormat", 90, 20, 106, 23);
    FillList(cbDateFormat, kDateFormatItems, std::size(kDateFormatItems));
    lblTimeFormat = NewControl<TLabel>(this, gbFormat, L"lblTimeFormat", 10, 54, 80, 15, L"Time Format:");
    cbTimeFormat = NewControl<TComboBox>(this, gbFormat, L"cbTimeFormat", 90, 50, 106, 23);
    FillList(cbTimeFormat, kTimeFormatItems, std::size(kTimeFormatItems));
    lblCodePage = NewControl<TLabel>(this, gbFormat, L"lblCodePage", 10, 84, 80, 15, L"Code Page:");
    cbCodePage = NewControl<TComboBox>(this, gbFormat, L"cbCodePage", 90, 80, 106, 23);
    cbCodePage->SetStyle(csDropDownList);
    FPages = CodePageList();
    for (auto& p : FPages) cbCodePage->Items()->Add(p.text);

    gbLog = NewControl<TGroupBox>(this, this, L"gbLog", 346, 122, 206, 82, L"Log");
    chbSaveLog = NewControl<TCheckBox>(this, gbLog, L"chbSaveLog", 10, 22, 150, 19, L"Save Log File");
    cbFile = NewControl<TComboBox>(this, gbLog, L"cbFile", 10, 48, 156, 23);
    btnBrowse = NewControl<TButton>(this, gbLog, L"btnBrowse", 170, 47, 26, 24, L"...");

    for (TCheckBox* c : {chbCommit, chbStopProc, chbSaveLog})
        c->OnClick = [this](TObject*) {
            EnableControls();
            if (!FLoading) Changed();
        };
    for (TCheckBox* c : {chbDisTrg, chbDisCon})
        c->OnClick = [this](TObject*) {
            if (!FLoading) Changed();
        };
    for (TComboBox* c :
         {cbBatchRows, cbErrStop, cbCreateTbls, cbInsKind, cbSQLSize, cbDateFormat, cbTimeFormat, cbCodePage, cbFile}) {
        c->OnChange = [this](TObject*) {
            if (!FLoading) Changed();
        };
        c->OnSelect = [this](TObject*) {
            if (!FLoading) Changed();
        };
    }
    btnBrowse->OnClick = [this](TObject*) {
        std::wstring name = cbFile->GetText();
        if (!ChooseLogFile(name)) return;
        std::vector<std::wstring> items;
        for (int i = 0; i < cbFile->Items()->Count(); ++i) items.push_back(cbFile->Items()->Get(i));
        if (std::find(items.begin(), items.end(), name) == items.end()) cbFile->Items()->Insert(0, name);
        cbFile->SetCaption(name);
        Changed();
    };
}

void TfrmDGOptions::CreateWnd() {
    TPanel::CreateWnd();
    ::SendMessageW(cbInsKind->Handle(), CB_SETDROPPEDWIDTH, 220, 0);
    ::SendMessageW(cbErrStop->Handle(), CB_SETDROPPEDWIDTH, 200, 0);
    ::SendMessageW(cbCodePage->Handle(), CB_SETDROPPEDWIDTH, 300, 0);
}

void TfrmDGOptions::EnableControls() {
    cbBatchRows->SetEnabled(chbCommit->Checked());
    cbErrStop->SetEnabled(chbStopProc->Checked());
    cbFile->SetEnabled(chbSaveLog->Checked());
    btnBrowse->SetEnabled(chbSaveLog->Checked());
}

void TfrmDGOptions::SetProjectOptions(const TdgProject& p) {
    FLoading = true;
    const TDgOptionsView v = OptionsViewOf(p);
    chbSaveLog->SetChecked(v.saveLog);
    chbCommit->SetChecked(v.commit);
    chbStopProc->SetChecked(v.stopProc);
    chbDisTrg->SetChecked(v.disTrg);
    chbDisCon->SetChecked(v.disCon);
    cbBatchRows->SetCaption(v.batchRows);
    SetSel(cbErrStop, v.errStop);
    if (!v.logFile.empty()) {
        bool known = false;
        for (int i = 0; i < cbFile->Items()->Count(); ++i) known = known || cbFile->Items()->Get(i) == v.logFile;
        if (!known) cbFile->Items()->Insert(0, v.logFile);
    }
    cbFile->SetCaption(v.logFile);
    cbDateFormat->SetCaption(v.dateFormat);
    cbTimeFormat->SetCaption(v.timeFormat);
    SetSel(cbCreateTbls, v.createTables);
    SetSel(cbInsKind, v.insKind);
    SetSel(cbCodePage, CodePageIndex(FPages, v.codePage));
    cbSQLSize->SetCaption(v.sqlSize);
    EnableControls();
    FLoading = false;
    FModified = false;
}

TDgOptionsView TfrmDGOptions::View() const {
    TDgOptionsView v;
    v.commit = chbCommit->Checked();
    v.batchRows = cbBatchRows->GetText();
    v.stopProc = chbStopProc->Checked();
    v.errStop = std::max(0, CurSel(cbErrStop));
    v.createTables = std::max(0, CurSel(cbCreateTbls));
    v.disTrg = chbDisTrg->Checked();
    v.disCon = chbDisCon->Checked();
    v.insKind = std::max(0, CurSel(cbInsKind));
    v.sqlSize = cbSQLSize->GetText();
    v.dateFormat = cbDateFormat->GetText();
    v.timeFormat = cbTimeFormat->GetText();
    const int cp = CurSel(cbCodePage);
    v.codePage = cp >= 0 && size_t(cp) < FPages.size() ? FPages[size_t(cp)].cp : 0;
    v.saveLog = chbSaveLog->Checked();
    v.logFile = cbFile->GetText();
    return v;
}

void TfrmDGOptions::GetProjectOptions(TdgProject& p) const { ApplyOptionsView(View(), p); }

// ---- the e-mail frame -----------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TfrmEmail);
void TfrmEmail::DefineProps(TClassBuilder<TfrmEmail>&) {}

TfrmEmail::TfrmEmail(TComponent* owner) : TPanel(owner) {
    FBevelOuter = bvNone;
    FShowCaption = false;
    SetBounds(0, 0, 330, 170);
    lblFrom = NewControl<TLabel>(this, this, L"lblFrom", 8, 11, 80, 15, L"From:");
    edMailFrom = NewControl<TEdit>(this, this, L"edMailFrom", 90, 8, 230, 21);
    lblTo = NewControl<TLabel>(this, this, L"lblTo", 8, 38, 80, 15, L"To:");
    edMailTo = NewControl<TEdit>(this, this, L"edMailTo", 90, 35, 230, 21);
    lblHost = NewControl<TLabel>(this, this, L"lblHost", 8, 65, 80, 15, L"SMTP Host:");
    edHost = NewControl<TEdit>(this, this, L"edHost", 90, 62, 120, 21);
    lblPort = NewControl<TLabel>(this, this, L"lblPort", 216, 65, 62, 15, L"SMTP Port:");
    edPort = NewControl<TEdit>(this, this, L"edPort", 280, 62, 40, 21);
    chbAuth = NewControl<TCheckBox>(this, this, L"chbAuth", 8, 90, 200, 19, L"Requires Authentication");
    lblUser = NewControl<TLabel>(this, this, L"lblUser", 24, 117, 60, 15, L"User:");
    edUser = NewControl<TEdit>(this, this, L"edUser", 90, 114, 230, 21);
    lblPassword = NewControl<TLabel>(this, this, L"lblPassword", 24, 144, 60, 15, L"Password:");
    edPassword = NewControl<TEdit>(this, this, L"edPassword", 90, 141, 230, 21);
    edPassword->FPasswordChar = L'*';
    for (TEdit* e : {edMailFrom, edMailTo, edHost, edPort, edUser, edPassword})
        e->OnChange = [this](TObject*) {
            if (OnChange) OnChange(this);
        };
    chbAuth->OnClick = [this](TObject*) {
        if (OnChange) OnChange(this);
        EnableControls();
    };
}

void TfrmEmail::EnableControls() {
    const bool on = chbAuth->Checked();
    for (TControl* c : std::initializer_list<TControl*>{lblUser, edUser, lblPassword, edPassword}) c->SetEnabled(on);
}

void TfrmEmail::SetSettings(const TEmailSettings& s) {
    edMailFrom->SetCaption(s.mailFrom);
    edMailTo->SetCaption(s.mailTo);
    edHost->SetCaption(s.host);
    edPort->SetCaption(std::to_wstring(s.port));
    chbAuth->SetChecked(s.auth);
    edUser->SetCaption(s.user);
    edPassword->SetCaption(s.password);
    EnableControls();
}

void TfrmEmail::FitBounds(int x, int y, int w) {
    w = std::max(260, w);
    SetBounds(x, y, w, 170);
    const int ew = w - 98; // the edits' width: from 90 to 8 pixels before the right edge
    edMailFrom->SetBounds(90, 8, ew, 21);
    edMailTo->SetBounds(90, 35, ew, 21);
    edHost->SetBounds(90, 62, ew - 118, 21);
    lblPort->SetBounds(90 + ew - 114, 65, 62, 15);
    edPort->SetBounds(90 + ew - 48, 62, 48, 21); // five digits
    edUser->SetBounds(90, 114, ew, 21);
    edPassword->SetBounds(90, 141, ew, 21);
}

TEmailSettings TfrmEmail::Settings() const {
    TEmailSettings s;
    s.mailFrom = edMailFrom->GetText();
    s.mailTo = edMailTo->GetText();
    s.host = edHost->GetText();
    try {
        s.port = std::stoi(edPort->GetText());
    } catch (const std::exception&) {
        s.port = 25;
    }
    s.auth = chbAuth->Checked();
    s.user = edUser->GetText();
    s.password = edPassword->GetText();
    return s;
}

} // namespace qv
