#include "ui/dbforms/win/ConnectForm.h"

#include <windows.h>

#include <algorithm>

#include "db/DbConnect.h"
#include "db/DbHelpers.h"
#include "db/DbKinds.h"
#include "db/DbUnit.h"
#include "db/OdbcClient.h"
#include "db/win/AdoNetDBM.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/TextRules.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

TfmConnect* gOpenDialog = nullptr;
bool gBatchOpen = false;
int gBatchShown = 0;

constexpr int kMargin = 10;
constexpr int kLabelWidth = 150;
constexpr int kFieldLeft = kMargin + kLabelWidth + 4;
constexpr int kRow = 27; // field height 23 + 4
constexpr int kFieldHeight = 23;
constexpr int kBannerHeight = 56;
constexpr TColor kLinkColour = 0xCC6600; // the link's blue

std::vector<std::wstring> SplitComma(const wchar_t* text) {
    std::vector<std::wstring> r;
    if (!text) return r;
    std::wstring cur;
    for (const wchar_t* p = text;; ++p) {
        if (*p == L',' || !*p) {
            r.push_back(cur);
            cur.clear();
            if (!*p) break;
        } else {
            cur += *p;
        }
    }
    return r;
}

int ToIntDef(const std::wstring& v, int def) {
    const std::wstring t = TrimStr(v);
    if (t.empty() || t.size() > 9 || t.find_first_not_of(L"0123456789") != std::wstring::npos) return def;
    return std::stoi(t);
}

std::wstring HostExeName() {
    std::wstring exe = SysSeams().exePath();
    std::size_t s = exe.find_last_of(L"\\/");
    if (s != std::wstring::npos) exe.erase(0, s + 1);
    std::size_t dot = exe.rfind(L'.');
    if (dot != std::wstring::npos) exe.erase(dot);
    return exe;
}

void AddUnique(TComboBox* box, const std::wstring& s) {
    if (!s.empty() && box->Items()->IndexOf(s) < 0) box->Items()->Add(s);
}

// Reads the value names (sources) or subkey names (drivers) of one registry key.
void ReadRegNames(HKEY root, const wchar_t* path, bool subkeys, const std::wstring& prefix, const std::wstring& suffix,
                  std::vector<std::wstring>& out) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    wchar_t name[512];
    for (DWORD i = 0;; ++i) {
        DWORD len = 512;
        LONG rc = subkeys ? ::RegEnumKeyExW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr)
                          : ::RegEnumValueW(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) break;
        out.push_back(prefix + std::wstring(name, len) + suffix);
    }
    ::RegCloseKey(key);
}

} // namespace

std::vector<std::wstring> GetOdbcSources(unsigned flags) {
    std::vector<std::wstring> r;
    // The driver manager's own lists first (the same registry on Windows; under Wine also the
    // drivers its odbc32 reaches outside the registry).
    ReadOdbcLists(flags, r);
    if (flags & 1) {
        ReadRegNames(HKEY_CURRENT_USER, L"Software\\ODBC\\ODBC.INI\\ODBC Data Sources", false, L"DSN=", L"", r);
        ReadRegNames(HKEY_LOCAL_MACHINE, L"Software\\ODBC\\ODBC.INI\\ODBC Data Sources", false, L"DSN=", L"", r);
    }
    if (flags & 2) {
        std::vector<std::wstring> drivers;
        ReadRegNames(HKEY_LOCAL_MACHINE, L"Software\\ODBC\\ODBCINST.INI", true, L"Driver={", L"}", drivers);
        // The key also holds the list of drivers itself.
        for (const std::wstring& d : drivers)
            if (d != L"Driver={ODBC Drivers}" && d != L"Driver={ODBC Core}" && d != L"Driver={ODBC Translators}")
                r.push_back(d);
    }
    std::sort(r.begin(), r.end(),
              [](const std::wstring& a, const std::wstring& b) { return CompareIdentText(a, b) < 0; });
    r.erase(std::unique(r.begin(), r.end(),
                        [](const std::wstring& a, const std::wstring& b) { return EqualIdentText(a, b); }),
            r.end());
    return r;
}

void PaintDbTypeImage(TImage* image, TDbType dbType) {
    const int w = std::max(image->Width(), 1), h = std::max(image->Height(), 1);
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ oldBmp = ::SelectObject(dc, bmp);
    // A band from the kind's colour to white, a database drum and the kind's name.
    const COLORREF c = DbTypeColour(dbType);
    for (int x = 0; x < w; ++x) {
        const int t = x * 255 / w;
        const COLORREF col =
            RGB(GetRValue(c) + (255 - GetRValue(c)) * t / 255, GetGValue(c) + (255 - GetGValue(c)) * t / 255,
                GetBValue(c) + (255 - GetBValue(c)) * t / 255);
        HPEN pen = ::CreatePen(PS_SOLID, 1, col);
        HGDIOBJ op = ::SelectObject(dc, pen);
        ::MoveToEx(dc, x, 0, nullptr);
        ::LineTo(dc, x, h);
        ::SelectObject(dc, op);
        ::DeleteObject(pen);
    }
    HBRUSH drum = ::CreateSolidBrush(RGB(255, 255, 255));
    HPEN drumPen = ::CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    HGDIOBJ ob = ::SelectObject(dc, drum), op = ::SelectObject(dc, drumPen);
    const int dx = 14, dy = (h - 34) / 2;
    ::Rectangle(dc, dx, dy + 5, dx + 26, dy + 29);
    ::Ellipse(dc, dx, dy, dx + 26, dy + 10);
    ::Ellipse(dc, dx, dy + 24, dx + 26, dy + 34);
    ::SelectObject(dc, ob);
    ::SelectObject(dc, op);
    ::DeleteObject(drum);
    ::DeleteObject(drumPen);
    LOGFONTW lf{};
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = ANTIALIASED_QUALITY;
    wcscpy_s(lf.lfFaceName, L"Tahoma");
    HFONT font = ::CreateFontIndirectW(&lf);
    HGDIOBJ of = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(255, 255, 255));
    RECT r{dx + 40, 0, w - 10, h};
    const std::wstring name = DbTypeName(dbType);
    ::DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SelectObject(dc, of);
    ::DeleteObject(font);
    ::SelectObject(dc, oldBmp);
    ::DeleteDC(dc);
    image->SetBitmap(bmp);
}

// ---- the form

QV_IMPLEMENT_CLASS(TfmConnect);
void TfmConnect::DefineProps(TClassBuilder<TfmConnect>&) {}

TfmConnect::TfmConnect(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmConnect");
    SetBorderStyle(bsSizeable);
    SetPosition(poScreenCenter);
    BuildControls();
}

TfmConnect::~TfmConnect() {
    if (gOpenDialog == this) gOpenDialog = nullptr;
}

void TfmConnect::BuildControls() {
    imgTop = NewControl<TImage>(this, this, L"imgTop", 0, 0, 0, 0);
    lbDbType = NewControl<TLabel>(this, this, L"Label1", 0, 0, 0, 0, L"Database Type:");
    cbDbType = NewControl<TComboBox>(this, this, L"cbDbType", 0, 0, 0, 0);
    cbDbType->SetStyle(csDropDownList);
    lbServer = NewControl<TLabel>(this, this, L"lbServer", 0, 0, 0, 0, L"Server Name:");
    cbServer = NewControl<TComboBox>(this, this, L"cbServer", 0, 0, 0, 0);
    btnBrowseDb = NewControl<TButton>(this, this, L"btnBrowseDb", 0, 0, 0, 0, L"...");
    lbPort = NewControl<TLabel>(this, this, L"lbPort", 0, 0, 0, 0, L"Port:");
    cbPort = NewControl<TComboBox>(this, this, L"cbPort", 0, 0, 0, 0);
    lbDbName = NewControl<TLabel>(this, this, L"lbDbName", 0, 0, 0, 0, L"Database:");
    cbDbName = NewControl<TComboBox>(this, this, L"cbDbName", 0, 0, 0, 0);
    lbAuth = NewControl<TLabel>(this, this, L"lbAuth", 0, 0, 0, 0, L"Authentication:");
    cbAuth = NewControl<TComboBox>(this, this, L"cbAuth", 0, 0, 0, 0);
    cbAuth->SetStyle(csDropDownList);
    lbUserName = NewControl<TLabel>(this, this, L"lbUserName", 0, 0, 0, 0, L"User Name:");
    cbUserName = NewControl<TComboBox>(this, this, L"cbUserName", 0, 0, 0, 0);
    lbUserPswd = NewControl<TLabel>(this, this, L"lbUserPswd", 0, 0, 0, 0, L"Password:");
    edUserPswd = NewControl<TEdit>(this, this, L"edUserPswd", 0, 0, 0, 0);
    edUserPswd->FPasswordChar = L'*';
    cbUserPswd = NewControl<TComboBox>(this, this, L"cbUserPswd", 0, 0, 0, 0);
    cbUserPswd->SetEnabled(false);
    cbUserPswd->SetVisible(false);
    chbSave = NewControl<TCheckBox>(this, this, L"chbSave", 0, 0, 0, 0, L" Save Connection Data");
    chbSave->SetChecked(true);
    chbAuto = NewControl<TCheckBox>(this, this, L"chbAuto", 0, 0, 0, 0, L" Auto Connect");
    chbAuto->SetChecked(true);
    lbDcType = NewControl<TLabel>(this, this, L"lbDcType", 0, 0, 0, 0, L"Connection Type:");
    cbDcType = NewControl<TComboBox>(this, this, L"cbDcType", 0, 0, 0, 0);
    cbDcType->SetStyle(csDropDownList);
    btnDbType = NewControl<TButton>(this, this, L"btnDbType", 0, 0, 0, 0, L"DB Type...");
    lbDllName = NewControl<TLabel>(this, this, L"lbDllName", 0, 0, 0, 0, L"DSN / Driver:");
    cbDllName = NewControl<TComboBox>(this, this, L"cbDllName", 0, 0, 0, 0);
    btnBrowseDll = NewControl<TButton>(this, this, L"btnBrowseDll", 0, 0, 0, 0, L"...");
    lbTimeConn = NewControl<TLabel>(this, this, L"lbTimeConn", 0, 0, 0, 0, L"Connection Timeout (sec):");
    edTimeConn = NewControl<TEdit>(this, this, L"edTimeConn", 0, 0, 0, 0);
    lbTimeComm = NewControl<TLabel>(this, this, L"lbTimeComm", 0, 0, 0, 0, L"Command Timeout (sec):");
    edTimeComm = NewControl<TEdit>(this, this, L"edTimeComm", 0, 0, 0, 0);
    chbConn = NewControl<TCheckBox>(this, this, L"chbConn", 0, 0, 0, 0, L"Encrypt Connection:");
    lbConnName = NewControl<TLabel>(this, this, L"Label2", 0, 0, 0, 0, L"Connection Name:");
    edConnName = NewControl<TEdit>(this, this, L"edConnName", 0, 0, 0, 0);
    lbRaw = NewControl<TLabel>(this, this, L"lbRaw", 0, 0, 0, 0, L"Show Raw Connection String");
    lbRaw->Font()->FColor = kLinkColour;
    lbRaw->Font()->FStyle = TFontStyles{fsUnderline};
    lbRaw->Font()->Changed();
    memoRaw = NewControl<TMemo>(this, this, L"memoRaw", 0, 0, 0, 0);
    memoRaw->FScrollBars = TMemo::ssVertical;
    memoRaw->FWordWrap = false;
    memoRaw->SetVisible(false);
    btnOptions = NewControl<TButton>(this, this, L"btnOptions", 0, 0, 0, 0, L"Options >>");
    btnOk = NewControl<TButton>(this, this, L"btnOk", 0, 0, 0, 0, L"Connect");
    btnOk->SetDefault(true);
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 0, 0, 0, 0, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;
    for (TWinControl* c : std::initializer_list<TWinControl*>{
             cbDbType, cbServer,   btnBrowseDb, cbPort,    cbDbName,  cbAuth,       cbUserName, edUserPswd,
             chbSave,  chbAuto,    cbDcType,    btnDbType, cbDllName, btnBrowseDll, edTimeConn, edTimeComm,
             chbConn,  edConnName, memoRaw,     btnOk,     btnCancel, btnOptions})
        c->SetTabStop(true);
    btnBrowseDb->SetVisible(false);
    btnBrowseDll->SetVisible(false);

    btnOk->OnClick = [this](TObject* s) { ConnectClick(s); };
    btnCancel->OnClick = [](TObject*) { Trace(L"Cancel", 2); };
    btnOptions->OnClick = [this](TObject*) { SetOptionsVisible(!FOptionsShown); };
    chbSave->OnClick = [this](TObject*) { chbAuto->SetEnabled(chbSave->Checked()); };
    lbRaw->OnClick = [this](TObject*) { SetRawVisible(!FRawShown); };
    lbRaw->OnMouseEnter = [this](TObject*) {
        lbRaw->Font()->FColor = clWindowText;
        lbRaw->Font()->Changed();
        lbRaw->Invalidate();
    };
    lbRaw->OnMouseLeave = [this](TObject*) {
        lbRaw->Font()->FColor = kLinkColour;
        lbRaw->Font()->Changed();
        lbRaw->Invalidate();
    };
    OnShow = [this](TObject*) {
        if (!FFailPending.empty()) {
            const std::wstring why = std::move(FFailPending);
            FFailPending.clear();
            ShowError(L"Connection failed.\r\n" + why);
        }
        if (FTnsPending.empty()) return;
        const std::wstring text = std::move(FTnsPending);
        FTnsPending.clear();
        ShowWarning(text);
    };
    cbServer->OnSelect = [this](TObject*) { ServerSelected(); };
    cbServer->OnChange = [this](TObject*) { RefreshAutoName(); };
    cbDcType->OnSelect = [this](TObject*) {
        if (FRawShown) ParseRawBack(cfNone);
        FDcType = CurrentClient();
        ClientChanged();
    };
    cbDllName->OnSelect = [this](TObject*) {
        if (CurrentClient() == dcOci) {
            const int i = cbDllName->ItemIndex();
            LoadNetServiceNames(i >= 0 ? cbDllName->Items()->Get(i) : cbDllName->GetText());
        }
        if (FRawShown) {
            ParseRawBack(cfLibrary);
            SetRawVisible(true);
        }
    };
    cbAuth->OnSelect = [this](TObject*) { AuthChanged(); };
    edConnName->OnChange = [this](TObject*) {
        if (FSettingName) return;
        FNameAuto = edConnName->GetText().empty();
        edConnName->Font()->FColor = FNameAuto ? static_cast<TColor>(0xC0C0C0) : clBlack;
        edConnName->Font()->Changed();
        if (FNameAuto) RefreshAutoName();
    };
    cbDbType->OnSelect = [this](TObject*) {
        const int i = cbDbType->ItemIndex();
        if (i >= 0 && i != FDbType) {
            FChosenType = static_cast<TDbType>(i);
            SetModalResult(mrRetry);
        }
    };
    btnDbType->OnClick = [this](TObject*) {
        // The target's options dialog belongs to the target manager.
        if (!FTarget) Trace(L"Connect dialog: no target, so no target options to open", 1);
    };
    btnBrowseDb->OnClick = [this](TObject*) {
        TOpenDialog dlg(nullptr);
        if (FDbType == dbSqlite) {
            dlg.FFilter = L"Sqlite Database (*.db)|*.db|All Files (*.*)|*.*";
            dlg.FDefaultExt = L"db";
        } else {
            dlg.FFilter =
                L"MS Access Database (*.mdb;*.mde;*.accdb;*.accde)|*.mdb;*.mde;*.accdb;*.accde|"
                L"DLLs (*.dll)|*.dll|All Files (*.*)|*.*";
            dlg.FDefaultExt = L"mdb";
        }
        if (dlg.Execute()) cbServer->SetText(dlg.FFileName);
    };
    btnBrowseDll->OnClick = [this](TObject*) {
        TOpenDialog dlg(nullptr);
        const TDcType dc = CurrentClient();
        const wchar_t* first = dc == dcOci     ? L"oci.dll|oci.dll|"
                               : dc == dcMySql ? L"libMySql.dll|libMySql.dll|"
                               : dc == dcPgLib ? L"libpq.dll|libpq.dll|"
                                               : L"";
        dlg.FFilter = std::wstring(first) + L"DLLs (*.dll)|*.dll|All Files (*.*)|*.*";
        dlg.FDefaultExt = L"dll";
        if (dlg.Execute()) cbDllName->SetText(dlg.FFileName);
    };
    OnResize = [this](TObject*) { Arrange(); };
    OnClose = [this](TObject*, TCloseAction& a) {
        CloseForm(a);
        FOdbcList.clear();
    };
}

TDcType TfmConnect::CurrentClient() const {
    const int i = cbDcType->ItemIndex();
    return i >= 0 && i < static_cast<int>(FClients.size()) ? FClients[static_cast<std::size_t>(i)] : FDcType;
}

bool TfmConnect::RowShown(TConnField f) const {
    bool rowFound = false;
    for (const TConnFieldLayout& r : FLayout)
        if (r.field == f) {
            if (r.flags & flHidden) return false;
            rowFound = true;
        }
    // The port starts hidden: only kinds with a port row show it.
    return f != cfPort || rowFound;
}

bool TfmConnect::BrowseDbShown() const {
    for (const TConnFieldLayout& r : FLayout)
        if (r.field == cfServer && (r.flags & flBrowse)) return true;
    return false;
}

bool TfmConnect::OsAuth() const {
    return (FDbType == dbSqlServer || FDbType == dbDB2 || FDbType == dbSybASA) && RowShown(cfAuth) &&
           cbAuth->ItemIndex() == 1;
}

void TfmConnect::Setup(std::unique_ptr<TDBManager>* pdbm, TConnectPref** pconn, bool forTarget, bool editOnly) {
    FPdbm = pdbm;
    FPconn = pconn;
    FConn = pconn ? *pconn : nullptr;
    FTarget = forTarget;
    FEditOnly = editOnly;
    if (!FConn) throw std::invalid_argument("connect dialog without a connection");
    if (pdbm && *pdbm && !(*pdbm)->connected) FFailPending = (*pdbm)->connectError;
    // The boxes keep texts given after their windows exist.
    HandleNeeded();
    const TConnRecord given = ReadConn(*FConn);
    FDbType = given.dbType;
    FDcType = given.dcType;
    FChosenType = FDbType;
    FGroup = SavedConnGroup(*FConn);
    InitForm(nullptr, ConnDialogCaption(FDbType, FDcType), bfSaveState);
    SetClientWidth(450);
    Constraints().MinWidth = 320;

    PaintDbTypeImage(imgTop, FDbType);
    FLayout = ConnFieldLayout(FDbType);
    for (const TConnFieldLayout& r : FLayout) {
        TLabel* label = nullptr;
        TWinControl* box = nullptr;
        switch (r.field) {
            case cfServer:
                label = lbServer;
                box = cbServer;
                break;
            case cfPort:
                label = lbPort;
                box = cbPort;
                break;
            case cfDatabase:
                label = lbDbName;
                box = cbDbName;
                break;
            case cfAuth:
                label = lbAuth;
                box = cbAuth;
                break;
            case cfUser:
                label = lbUserName;
                box = cbUserName;
                break;
            case cfPassword:
                label = lbUserPswd;
                box = edUserPswd;
                break;
            case cfEncrypt:
                box = chbConn;
                break;
            default:
                break;
        }
        if (!box || (r.flags & flHidden)) continue;
        if (r.flags & flDisabled) box->SetEnabled(false);
        if (r.caption) (label ? static_cast<TControl*>(label) : box)->SetCaption(r.caption);
        if (r.choices) {
            auto* combo = static_cast<TComboBox*>(box);
            combo->Items()->Clear();
            for (const std::wstring& ch : SplitComma(r.choices)) combo->Items()->Add(ch);
        }
        if (r.defText) box->SetText(r.defText);
    }
    if (cbAuth->Items()->Count() == 0) {
        for (const wchar_t* ch : {L"SQL Server Authentication", L"Windows Authentication"}) cbAuth->Items()->Add(ch);
    }
    FillClients();

    // The saved connections of this kind, last first.
    bool listed = false;
    if (FDbType == dbMySql && FGroup) LoadMySqlWorkbenchConns(*FGroup);
    if (FGroup) {
        const std::vector<TConnectPref*> all = GroupConns(*FGroup);
        for (auto c = all.rbegin(); c != all.rend(); ++c) {
            const TConnRecord r = ReadConn(**c);
            if (r.dbType != FDbType || !r.enabled) continue;
            if (r.isTemporary && *c != FConn) continue;
            if (r.appPlatform != 0 && r.appPlatform != 2) continue;
            cbServer->Items()->Add(r.shownCaption + L"     (" + r.srvName +
                                   (r.userName.empty() ? L"" : L" - " + r.userName) + L")");
            FServerConns.push_back(*c);
            AddUnique(cbPort, r.srvPort);
            AddUnique(cbDbName, r.dbName);
            AddUnique(cbUserName, r.userName);
            listed = true;
        }
    }
    if (FDbType == dbOracle) {
        GetOciHomes(FOciHomes);
        if (HMODULE m = ::GetModuleHandleW(L"oci.dll")) {
            wchar_t path[MAX_PATH];
            if (::GetModuleFileNameW(m, path, MAX_PATH)) FOciDll = path;
        }
        LoadNetServiceNames(FirstOciLibrary(FOciHomes, FOciDll));
    }
    const bool managerHasIt = FPdbm && *FPdbm && (*FPdbm)->connected;
    auto it = std::find(FServerConns.begin(), FServerConns.end(), FConn);
    if (listed && !managerHasIt && it == FServerConns.end() && given.srvName.empty()) {
        FConn = FServerConns.front();
        if (FPconn) *FPconn = FConn;
        LoadConn(FConn, false);
    } else {
        LoadConn(FConn, !managerHasIt && given.srvName.empty());
    }
    chbAuto->SetEnabled(chbSave->Checked());
    gOpenDialog = this;
}

void TfmConnect::FillClients() {
    FClients = ConnClients(FDbType);
    cbDcType->Items()->Clear();
    for (TDcType dc : FClients) cbDcType->Items()->Add(DcTypeName(dc));
}

void TfmConnect::LoadConn(TConnectPref* conn, bool keepDefaults) {
    const TConnRecord r = ReadConn(*conn);
    const TConnRecord* c = &r;
    auto idx = std::find(FClients.begin(), FClients.end(), c->dcType);
    cbDcType->SetItemIndex(idx == FClients.end() ? 0 : static_cast<int>(idx - FClients.begin()));
    FDcType = CurrentClient();
    ClientChanged();
    cbAuth->SetItemIndex(std::min<int>(c->authType, cbAuth->Items()->Count() - 1));
    AuthChanged();
    edTimeConn->SetText(std::to_wstring(c->timeOut1));
    edTimeComm->SetText(std::to_wstring(c->timeOut2));
    chbConn->SetChecked(c->encrypt);
    FNameAuto = c->caption.empty();
    if (!keepDefaults) {
        cbServer->SetText(c->srvName);
        cbPort->SetText(c->srvPort);
        cbDbName->SetText(c->dbName);
        cbUserName->SetText(c->userName);
        if (cbUserName->Enabled()) edUserPswd->SetText(c->userPswd);
        if (!c->dll.empty()) {
            cbDllName->SetText(c->dll);
            if (CurrentClient() == dcOci) LoadNetServiceNames(c->dll);
        }
        chbAuto->SetChecked(c->autoConnect);
    }
    FSettingName = true;
    edConnName->SetText(FNameAuto ? L"" : c->caption);
    FSettingName = false;
    edConnName->Font()->FColor = FNameAuto ? static_cast<TColor>(0xC0C0C0) : clBlack;
    edConnName->Font()->Changed();
    RefreshAutoName();
    FRawCust = c->custVals;
}

void TfmConnect::ServerSelected() {
    const int i = cbServer->ItemIndex();
    if (i < 0 || i >= static_cast<int>(FServerConns.size())) return;
    TConnectPref* chosen = FServerConns[static_cast<std::size_t>(i)];
    if (FEditOnly) {
        const std::wstring keep = ReadConn(*FConn).caption;
        CopyConn(*FConn, *chosen);
        if (!keep.empty()) {
            TConnRecord r = ReadConn(*FConn);
            r.caption = keep;
            WriteConn(*FConn, r);
        }
    } else {
        FConn = chosen;
        if (FPconn) *FPconn = FConn;
    }
    LoadConn(FConn, false);
}

void TfmConnect::ClientChanged() {
    const TDcType dc = CurrentClient();
    SetCaption(ConnDialogCaption(FDbType, dc));
    btnBrowseDll->SetVisible(dc == dcOci || dc == dcAdoNet || dc == dcMySql || dc == dcPgLib);
    cbDllName->Items()->Clear();
    if (FGroup)
        for (TConnectPref* c : GroupConns(*FGroup)) {
            const TConnRecord r = ReadConn(*c);
            if (r.dbType == FDbType && r.dcType == dc) AddUnique(cbDllName, r.dll);
        }
    std::wstring text;
    switch (dc) {
        case dcOdbc: {
            lbDllName->SetCaption(L"DSN / Driver:");
            if (!FOdbcRead) {
                FOdbcList = GetOdbcSources(3);
                FOdbcRead = true;
            }
            for (const std::wstring& s : FOdbcList) AddUnique(cbDllName, s);
            if (FDbType == dbMySql) {
                text = L"Driver={MySQL ODBC 3.51 Driver}";
                for (const std::wstring& s : FOdbcList)
                    if (s.size() >= 18 && StartsAsciiText(s, L"Driver={MySQL ODBC")) {
                        text = s;
                        break;
                    }
            } else {
                text = L"Driver={" + DefaultOdbcDriver(FDbType) + L"}";
            }
            break;
        }
        case dcOci: {
            lbDllName->SetCaption(L"OCI DLL:");
            text = cbDllName->GetText();
            for (const std::wstring& lib : OciLibraryChoices(FOciHomes, FOciDll)) AddUnique(cbDllName, lib);
            const int n = cbDllName->Items()->Count();
            if (text.empty()) text = !FOciDll.empty() ? FOciDll : n > 0 ? cbDllName->Items()->Get(n - 1) : L"";
            break;
        }
        case dcAdoNet: {
            lbDllName->SetCaption(L"Data Provider:");
            text = FDbType == dbOracle      ? L"System.Data.OracleClient"
                   : FDbType == dbSqlServer ? L"System.Data.SqlClient"
                                            : L"";
            // The add-in of an ADO.NET manager names the data providers of the stored
            // connection's assembly; the list drops down as wide as its longest entry.
            if (auto* ado = FPdbm ? dynamic_cast<TAdoNetDBM*>(FPdbm->get()) : nullptr) {
                std::wstring assembly, cls;
                AdoProviderParts(FConn ? ReadConn(*FConn).dll : cbDllName->GetText(), assembly, cls);
                int widest = 0;
                HWND box = cbDllName->Handle();
                HDC hdc = ::GetDC(box);
                HGDIOBJ old = ::SelectObject(hdc, reinterpret_cast<HGDIOBJ>(::SendMessageW(box, WM_GETFONT, 0, 0)));
                for (const std::wstring& p : ado->Providers(assembly)) {
                    AddUnique(cbDllName, p);
                    SIZE sz{};
                    ::GetTextExtentPoint32W(hdc, p.c_str(), static_cast<int>(p.size()), &sz);
                    widest = std::max<int>(widest, sz.cx);
                }
                ::SelectObject(hdc, old);
                ::ReleaseDC(box, hdc);
                if (widest > 0)
                    ::SendMessageW(box, CB_SETDROPPEDWIDTH, WPARAM(widest + ::GetSystemMetrics(SM_CXVSCROLL) + 8), 0);
            }
            break;
        }
        case dcMySql:
            lbDllName->SetCaption(L"MySQL DLL:");
            if (HMODULE m = ::GetModuleHandleW(L"libMySql.dll")) {
                wchar_t path[MAX_PATH];
                if (::GetModuleFileNameW(m, path, MAX_PATH)) AddUnique(cbDllName, path);
            }
            break;
        case dcPgLib:
            lbDllName->SetCaption(L"LibPQ DLL:");
            if (HMODULE m = ::GetModuleHandleW(L"libpq.dll")) {
                wchar_t path[MAX_PATH];
                if (::GetModuleFileNameW(m, path, MAX_PATH)) AddUnique(cbDllName, path);
            }
            break;
    }
    cbDllName->SetText(text);
    if (dc == dcOci) LoadNetServiceNames(text);
    if (FRawShown) SetRawVisible(RawViewOffered(dc));
    lbRaw->SetVisible(RawViewOffered(dc));
    RefreshAutoName();
    Arrange();
}

void TfmConnect::LoadNetServiceNames(const std::wstring& library) {
    if (FDbType != dbOracle) return;
    const bool shown = HandleAllocated() && ::IsWindowVisible(Handle());
    const std::wstring note = OciLoadedNote(FOciDll, library);
    if (!note.empty() && shown) ShowInfo(note);
    const std::wstring keep = cbServer->GetText();
    while (cbServer->Items()->Count() > static_cast<int>(FServerConns.size()))
        cbServer->Items()->Delete(cbServer->Items()->Count() - 1);
    const std::wstring folder = TnsNamesFolder(FOciHomes, library);
    if (!folder.empty()) {
        TOciHomes names;
        std::wstring err;
        // A folder without a names file is usual; a file that is there but broken is told once.
        const bool read = ReadTnsNames(folder + L"tnsnames.ora", names, &err);
        for (const TOciHome& n : names) cbServer->Items()->Add(n.name);
        if (!err.empty()) {
            TraceTitled(L"Connect", err);
            // Told once, when the dialog shows (or now when it does already).
            if (read && err != FTnsWarned) {
                FTnsWarned = err;
                FTnsPending = L"The net service names file has a problem:\n" + err;
                if (shown) {
                    ShowWarning(FTnsPending);
                    FTnsPending.clear();
                }
            }
        }
    }
    if (cbServer->GetText() != keep) cbServer->SetText(keep);
}

void TfmConnect::AuthChanged() {
    if (FDbType != dbSqlServer && FDbType != dbDB2 && FDbType != dbSybASA) return;
    const bool os = cbAuth->ItemIndex() == 1;
    for (TControl* c : std::initializer_list<TControl*>{lbUserName, cbUserName, lbUserPswd, edUserPswd})
        c->SetEnabled(!os);
    if (os) {
        cbUserName->SetText(L"");
        edUserPswd->SetText(L"");
    }
    Arrange();
}

void TfmConnect::RefreshAutoName() {
    if (!FNameAuto || FSettingName) return;
    FSettingName = true;
    edConnName->SetText(cbServer->GetText() + L" (" + DcTypeName(CurrentClient()) + L")");
    FSettingName = false;
}

TConnFields TfmConnect::CurrentFields() const {
    TConnFields f;
    f.dbType = FDbType;
    f.dcType = CurrentClient();
    f.server = cbServer->GetText();
    f.port = RowShown(cfPort) ? cbPort->GetText() : L"";
    f.database = RowShown(cfDatabase) ? cbDbName->GetText() : L"";
    f.user = RowShown(cfUser) ? cbUserName->GetText() : L"";
    f.password = RowShown(cfPassword) ? edUserPswd->GetText() : L"";
    f.library = cbDllName->GetText();
    f.authType = static_cast<uint8_t>(std::max(0, RowShown(cfAuth) ? cbAuth->ItemIndex() : 0));
    f.timeOut1 = ToIntDef(edTimeConn->GetText(), 0);
    f.encrypt = RowShown(cfEncrypt) && chbConn->Checked();
    f.custVals = FRawCust;
    f.hostExe = HostExeName();
    return f;
}

void TfmConnect::SetFieldsFromModel(const TConnFields& f) {
    cbServer->SetText(f.server);
    if (RowShown(cfPort)) cbPort->SetText(f.port);
    if (RowShown(cfDatabase)) cbDbName->SetText(f.database);
    if (RowShown(cfUser)) cbUserName->SetText(f.user);
    if (RowShown(cfPassword)) edUserPswd->SetText(f.password);
    cbDllName->SetText(f.library);
    if (RowShown(cfAuth)) {
        cbAuth->SetItemIndex(std::min<int>(f.authType, cbAuth->Items()->Count() - 1));
        AuthChanged();
    }
    edTimeConn->SetText(std::to_wstring(f.timeOut1));
    if (RowShown(cfEncrypt)) chbConn->SetChecked(f.encrypt);
    FRawCust = f.custVals;
}

void TfmConnect::ParseRawBack(TConnField cause) {
    TConnFields f = CurrentFields();
    const std::vector<std::wstring> refused = ParseRawConnStr(memoRaw->Lines()->Text(), f, cause);
    SetFieldsFromModel(f);
    if (!refused.empty()) {
        std::wstring keys;
        for (const std::wstring& k : refused) keys += (keys.empty() ? L"" : L", ") + k;
        ShowWarning(L"These keys choose the driver or data source and are taken from the DSN / Driver field only: " +
                    keys);
    }
}

void TfmConnect::SetRawVisible(bool v) {
    if (v && !RawViewOffered(CurrentClient())) v = false;
    if (FRawShown && !v) ParseRawBack(cfNone);
    FRawShown = v;
    if (v) {
        if (!FOptionsShown) SetOptionsVisible(true);
        memoRaw->Lines()->SetText(RawViewText(CurrentFields()));
    }
    memoRaw->SetVisible(v);
    lbRaw->SetCaption(v ? L"Hide Raw Connection String" : L"Show Raw Connection String");
    Arrange();
    if (v && memoRaw->CanFocus()) memoRaw->SetFocus();
}

void TfmConnect::SetOptionsVisible(bool v) {
    if (!v && FRawShown) SetRawVisible(false);
    FOptionsShown = v;
    btnOptions->SetCaption(v ? L"Options <<" : L"Options >>");
    Arrange();
}

void TfmConnect::Arrange() {
    const int w = ClientWidth();
    const int fieldW = std::max(80, w - kFieldLeft - kMargin);
    const bool raw = FRawShown, opts = FOptionsShown;
    const TDcType dc = CurrentClient();
    imgTop->SetBounds(0, 0, w, kBannerHeight);
    if (imgTop->Bitmap()) {
        BITMAP bm{};
        ::GetObjectW(imgTop->Bitmap(), sizeof bm, &bm);
        if (bm.bmWidth != w) PaintDbTypeImage(imgTop, FDbType);
    }
    int y = kBannerHeight + 10;
    auto place = [&](TLabel* label, TControl* box, bool shown, int width, int height = kFieldHeight) {
        if (label) label->SetVisible(shown);
        box->SetVisible(shown);
        if (!shown) return;
        if (label) label->SetBounds(kMargin, y + 4, kLabelWidth, 15);
        box->SetBounds(kFieldLeft, y, width, height);
        y += kRow;
    };
    const bool selector = FShowType == -1;
    place(lbDbType, cbDbType, selector, fieldW);
    if (selector) y += 4;
    const int memoTop = y;

    // The server line carries the port and the browse button when they show.
    const bool port = RowShown(cfPort) && !raw, browse = BrowseDbShown() && !raw;
    int serverW = fieldW;
    if (browse) serverW -= 28;
    if (port) serverW -= 8 + 28 + 60;
    const int serverY = y;
    place(lbServer, cbServer, !raw, serverW);
    int x = kFieldLeft + serverW;
    btnBrowseDb->SetVisible(browse);
    if (browse) {
        btnBrowseDb->SetBounds(x + 3, serverY, 25, kFieldHeight);
        x += 28;
    }
    lbPort->SetVisible(port);
    cbPort->SetVisible(port);
    if (port) {
        lbPort->SetBounds(x + 8, serverY + 4, 28, 15);
        cbPort->SetBounds(x + 36, serverY, w - kMargin - (x + 36), kFieldHeight);
    }
    place(lbDbName, cbDbName, RowShown(cfDatabase) && !raw, fieldW);
    place(lbAuth, cbAuth, RowShown(cfAuth) && !raw, fieldW);
    place(lbUserName, cbUserName, RowShown(cfUser) && !raw, fieldW);
    const bool pswd = RowShown(cfPassword) && !raw;
    cbUserPswd->SetVisible(pswd && OsAuth());
    if (pswd) cbUserPswd->SetBounds(kFieldLeft, y, fieldW, kFieldHeight);
    place(lbUserPswd, edUserPswd, pswd, fieldW, kFieldHeight - 2);
    if (pswd && OsAuth()) edUserPswd->SetVisible(false);
    chbSave->SetVisible(!raw);
    chbAuto->SetVisible(!raw);
    if (!raw) {
        chbSave->SetBounds(kFieldLeft, y + 2, 150, 19);
        chbAuto->SetBounds(kFieldLeft + 160, y + 2, std::max(60, w - kMargin - kFieldLeft - 160), 19);
        y += kRow;
    }

    const bool fields = opts && !raw;
    const bool dbTypeBtn = fields && FTarget && FShowType != 1 && FShowType != -1;
    const bool browseDll = fields && (dc == dcOci || dc == dcAdoNet || dc == dcMySql || dc == dcPgLib);
    if (opts) y += 6;
    place(lbDcType, cbDcType, fields, dbTypeBtn ? fieldW - 90 : fieldW);
    btnDbType->SetVisible(dbTypeBtn);
    if (dbTypeBtn) btnDbType->SetBounds(w - kMargin - 84, y - kRow - 1, 84, 25);
    place(lbDllName, cbDllName, fields, browseDll ? fieldW - 28 : fieldW);
    btnBrowseDll->SetVisible(browseDll);
    if (browseDll) btnBrowseDll->SetBounds(w - kMargin - 25, y - kRow, 25, kFieldHeight);
    place(lbTimeConn, edTimeConn, fields, 60, kFieldHeight - 2);
    place(lbTimeComm, edTimeComm, fields, 60, kFieldHeight - 2);
    chbConn->SetVisible(fields && RowShown(cfEncrypt));
    if (fields && RowShown(cfEncrypt)) {
        chbConn->SetBounds(kMargin, y + 2, kLabelWidth + 20, 19);
        y += kRow;
    }
    place(lbConnName, edConnName, fields, fieldW, kFieldHeight - 2);
    memoRaw->SetVisible(raw);
    if (raw) {
        // Over the fields and the options, less the link's line.
        int rows = 1 + (RowShown(cfDatabase) ? 1 : 0) + (RowShown(cfAuth) ? 1 : 0) + (RowShown(cfUser) ? 1 : 0) +
                   (RowShown(cfPassword) ? 1 : 0) + 1 + 5 + (RowShown(cfEncrypt) ? 1 : 0);
        memoRaw->SetBounds(kMargin, memoTop, w - 2 * kMargin, rows * kRow);
        y = memoTop + rows * kRow + 4;
    }
    lbRaw->SetVisible(opts && RawViewOffered(dc));
    if (opts) {
        if (lbRaw->Visible()) {
            lbRaw->SetBounds(kMargin, y + 2, 200, 15);
            y += 22;
        }
    }
    y += 8;
    btnOptions->SetBounds(kMargin, y, 90, 25);
    btnCancel->SetBounds(w - kMargin - 80, y, 80, 25);
    btnOk->SetBounds(w - kMargin - 80 - 6 - 80, y, 80, 25);
    y += 25 + kMargin;
    // A fixed height: the constraints follow the content.
    if (ClientHeight() != y) {
        Constraints().MinHeight = Constraints().MaxHeight = 0;
        SetClientHeight(y);
    }
    if (HandleAllocated()) Constraints().MinHeight = Constraints().MaxHeight = Height();
    Invalidate();
}

void TfmConnect::SaveState(TIniFile& ini) {
    TBaseForm::SaveState(ini);
    ini.WriteBool(ClassName(), L"ShowOptions", FOptionsShown);
}

void TfmConnect::LoadState(const TIniFile& ini) {
    TBaseForm::LoadState(ini);
    SetOptionsVisible(ini.ReadBool(ClassName(), L"ShowOptions", false));
}

void TfmConnect::StoreFields(TConnectPref& conn, bool libraryChanged) {
    const TConnFields f = CurrentFields();
    TConnRecord c = ReadConn(conn);
    c.doValDBT = c.doValDBT || c.dcType != f.dcType || libraryChanged;
    c.enabled = chbSave->Checked();
    c.dcType = f.dcType;
    c.srvName = f.server;
    c.srvPort = f.port;
    c.dbName = f.database;
    c.authType = f.authType;
    c.userName = f.user;
    c.userPswd = f.password;
    c.dll = f.library;
    c.timeOut1 = ToIntDef(edTimeConn->GetText(), 0);
    c.timeOut2 = ToIntDef(edTimeComm->GetText(), 0);
    c.encrypt = f.encrypt;
    if (chbSave->Checked()) c.autoConnect = chbAuto->Checked();
    c.caption = FNameAuto ? L"" : edConnName->GetText();
    c.custVals = f.custVals;
    WriteConn(conn, c);
}

bool TfmConnect::ConnectClick(TObject* sender) {
    if (sender && HandleAllocated() && ::GetForegroundWindow() != Handle()) return false;
    Trace(L"OK", 2);
    if (FRawShown) ParseRawBack(cfNone);
    const TDcType dc = CurrentClient();
    if (dc == dcOci || dc == dcMySql) {
        std::wstring lib = cbDllName->GetText();
        if (lib.empty()) lib = dc == dcOci ? L"oci.dll" : L"libMySql.dll";
        bool found = ::GetModuleHandleW(lib.c_str()) != nullptr;
        if (!found) {
            HMODULE m = ::LoadLibraryExW(lib.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            found = m != nullptr;
            if (m) ::FreeLibrary(m);
        }
        // The MariaDB client serves MySQL Native connections when no MySQL client is given.
        if (!found && dc == dcMySql && cbDllName->GetText().empty()) found = true;
        if (!found) {
            ShowWarning(L"Can't find " + lib +
                        L"\r\n\r\nPlease click the Options button on the Connect dialog and enter valid location for "
                        L"this file.");
            return false;
        }
    }
    const TConnFields f = CurrentFields();
    const TConnRecord before = ReadConn(*FConn);
    const bool libraryChanged = f.library != before.dll;
    if (sender && chbSave->Checked() && f.server != before.srvName && !before.isTemporary && !FEditOnly && FGroup) {
        TConnectPref* fresh = AddSavedConn(*FGroup, *FConn);
        FNewConn = fresh;
        FConn = fresh;
        if (FPconn) *FPconn = FConn;
    }
    if (sender) StoreFields(*FConn, libraryChanged);
    if (FConn == FNewConn && FGroup) MakeCaptionUnique(*FGroup, *FConn);

    TDbConnInfo info;
    std::wstring err;
    if (!ConnInfoFromPref(*FConn, info, err)) {
        if (sender) ShowError(L"Connection failed.\r\n" + err);
        return false;
    }
    TConnFields use = sender ? CurrentFields() : FieldsOfPref(*FConn);
    use.hostExe = HostExeName();
    info.connStr = ComposeConnStr(use, L";", sender != nullptr);
    bool ok = false;
    {
        HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        if (FPdbm && *FPdbm) {
            TNoLog silent(**FPdbm);
            (*FPdbm)->Disconnect();
        }
        ok = FPdbm && ConnectDBManager(*FPdbm, info);
        ::SetCursor(old);
    }
    // The string held the password: it does not outlive the connect.
    std::fill(info.connStr.begin(), info.connStr.end(), L'\0');
    if (ok && sender) {
        TDBManager& dbm = **FPdbm;
        TConnRecord now = ReadConn(*FConn);
        if (now.doValDBT) {
            const TDbType detected = DetectServerType(dbm);
            now.doValDBT = false;
            WriteConn(*FConn, now);
            if (!FEditOnly && !now.isTemporary) StoreSavedConn(*FConn);
            if (detected != dbm.dbType) {
                const std::wstring q = L"The selected code assistance type \"" + DbTypeName(dbm.dbType) +
                                       L"\" does not match type of the database \"" + DbTypeName(detected) +
                                       L"\" you are connected to. Do you want to correct this configuration issue?";
                if (MsgBox(q, L"Warning", MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL) == IDYES) {
                    dbm.Disconnect();
                    Trace(L"Connect dialog: the target's options are not available here", 1);
                    SetModalResult(mrCancel);
                    return false;
                }
            }
        } else if (!FEditOnly && !now.isTemporary) {
            StoreSavedConn(*FConn);
        }
        SetModalResult(mrOk);
    } else if (!ok && sender) {
        ShowError(L"Connection failed.\r\n" + (FPdbm && *FPdbm ? (*FPdbm)->lastError : std::wstring()));
    } else if (ok) {
        SetModalResult(mrOk);
    }
    if (ok && (*FPdbm)->dbType == dbSqlServer) {
        bool fine = false;
        const std::wstring v = ExecQueryText(**FPdbm, L"SELECT @@version", &fine);
        (*FPdbm)->dbSpecType = fine && PosAsciiText(L"Azure", v) ? 1 : 0;
    }
    return ok;
}

void TfmConnect::NoteFailedAttempt() {
    if (FPdbm && *FPdbm && !(*FPdbm)->connected) FFailPending = (*FPdbm)->connectError;
}

int TfmConnect::Execute(int showType) {
    Prepare(showType);
    return ShowModal();
}

void TfmConnect::Prepare(int showType) {
    FShowType = showType;
    if (showType == -1) {
        cbDbType->Items()->Clear();
        for (int t = 0; t < kDbTypeCount; ++t) cbDbType->Items()->Add(DbTypeName(t));
        cbDbType->SetItemIndex(FDbType);
    }
    Arrange();
}

// ---- the entry

TfmConnect* OpenConnectDialog() { return gOpenDialog; }

void BeginConnectBatch() {
    gBatchOpen = true;
    gBatchShown = 0;
}

void EndConnectBatch() {
    gBatchOpen = false;
    gBatchShown = 0;
}

int ShowConnectDialog(std::unique_ptr<TDBManager>* pdbm, TConnectPref** pconn, bool forTarget, int showType,
                      bool editOnly) {
    if (gOpenDialog || (gBatchOpen && gBatchShown > 0)) return mrCancel;
    if (!pdbm || !pconn || !*pconn) return mrCancel;
    auto* form = new TfmConnect(nullptr);
    int result = mrCancel;
    try {
        form->Setup(pdbm, pconn, forTarget, editOnly);
        if (showType >= 2 && showType <= 4) {
            if (form->ConnectClick(nullptr)) {
                TConnRecord r = ReadConn(**pconn);
                r.enabled = showType != 2;
                WriteConn(**pconn, r);
                delete form;
                return mrYes;
            }
            form->NoteFailedAttempt();
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            if (showType == 4) showType = -1;
        }
        if (gBatchOpen) ++gBatchShown;
        result = form->Execute(showType);
        const TDbType chosen = form->ChosenDbType();
        // The form frees itself through the close handling; the open dialog is over now.
        gOpenDialog = nullptr;
        if (result == mrRetry) {
            // Another kind: a connection of that kind, and a new dialog for it.
            TConnRecord c = ReadConn(**pconn);
            c.dbType = chosen;
            if (chosen == dbOracle)
                c.dcType = dcOci;
            else if (chosen == dbMySql)
                c.dcType = dcMySql;
            else if (c.dcType == dcOci || c.dcType == dcMySql)
                c.dcType = dcOdbc;
            if (chosen == dbSqlServer) c.timeOut1 = 20;
            if (c.dcType != dcAdoNet) c.appPlatform = 2;
            c.srvName.clear();
            c.dll.clear();
            WriteConn(**pconn, c);
            if (pdbm->get()) pdbm->reset();
            --gBatchShown;
            return ShowConnectDialog(pdbm, pconn, forTarget, showType, editOnly);
        }
    } catch (...) {
        gOpenDialog = nullptr;
        if (IsVclFormAlive(form)) delete form;
        throw;
    }
    return result == mrOk ? mrOk : mrCancel;
}

} // namespace qv
