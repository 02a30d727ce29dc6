/*
 * Runs the dialog that asks how to reach a source-control repository and replaces the current
 * project with one made from the answer. SelectSCSProject passes the current settings to
 * ShowSCSConnect, which shows the one allowed dialog. Init picks the starting project, the change
 * handlers keep lists, labels and the Connect button in step with it, and Connect writes the
 * fields back into the settings. Working copies are searched for on a detached thread that shares
 * a process-wide, lock-guarded state with the dialogs and reports back by a posted window message.
 */
#include "scs/win/ScsConnectForm.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/MyRegistry.h"
#include "foundation/win/MyShellApi.h"
#include "scs/ScsConnect.h"
#include "scs/ScsProject.h"
#include "scs/ScsUi.h"
#include "scs/win/ScsIconCombo.h"

namespace qv {

namespace {

// The dialog now open, or nullptr. ShowSCSConnect sets it and refuses a second dialog while it is
// set; the destructor clears it only when it still points at the form being destroyed.
TfmSCSConnect* gForm = nullptr;

// The order is that of TSCSEngineType: EngineOf casts the row number to the enum and SetItemIndex
// is given enum values, so a system added or moved here must be added or moved there too.
const wchar_t* const kEngines[] = {L"Subversion", L"Team Foundation Server", L"Git", L"Perforce"};

// With nothing selected the index is -1, which counts as Subversion, so callers get a usable
// engine whatever the state of the list.
TSCSEngineType EngineOf(const TComboBox& cb) {
    const int i = cb.ItemIndex();
    return i >= 0 && i <= scsP4 ? TSCSEngineType(i) : scsSVN;
}

// The repository URL Subversion gives for a working copy ("" when it is none or svn is missing).
std::wstring WorkingCopyUrl(const TSCSPrefs& prefs, const std::wstring& folder) {
    // A failure to find or run the tool is traced and ends as an empty result, which
    // CheckLastWSorURL takes as nothing to offer, so leaving the workspace field raises no error.
    try {
        TScsCmd cmd;
        cmd.args = {FindSCSTool(scsSVN, prefs), L"info", L"--non-interactive"};
        int code = 0;
        const std::wstring out = ExecSCSTool(cmd, code, 3000, folder, 1);
        if (code != 0) return L"";
        const size_t at = out.find(L"URL: ");
        if (at == std::wstring::npos) return L"";
        const size_t end = out.find_first_of(L"\r\n", at);
        // The label "URL: " is 5 characters long. With it at 40 and the line's end at 60, the
        // address is the 15 characters from 45; when no line end follows, the rest of the output
        // is taken.
        return TrimStr(out.substr(at + 5, end == std::wstring::npos ? std::wstring::npos : end - at - 5));
    } catch (const std::exception& e) {
        Trace(L"Workspace check: " + ExceptionText(e), 1);
        return L"";
    }
}

// The sub-keys of a key of the user's registry, in the registry's order.
std::vector<std::wstring> UserSubKeys(const std::wstring& key) {
    std::vector<std::wstring> r;
    HKEY h = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return r;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // The call overwrites len with the length of the name it returned, so it must be set to
        // the buffer's size again for each key. Registry key names have at most 255 characters, so
        // 256 leaves room for the terminator.
        DWORD len = 256;
        if (::RegEnumKeyExW(h, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        r.emplace_back(name, len);
    }
    ::RegCloseKey(h);
    return r;
}

} // namespace

// Git has no branch here and gives an empty list. The Perforce branch reads the registry and, when
// prefs is given, also runs the tool; a failure there is only traced and keeps what was already
// found.
std::vector<std::wstring> ScsRegistrySuggestions(TSCSEngineType e, const TSCSPrefs* prefs) {
    std::vector<std::wstring> urls;
    // Trims each candidate and drops empty and repeated ones. The first occurrence keeps its
    // place, so the order of the calls is the order of the suggestions; the comparison is
    // case-sensitive.
    auto add = [&](const std::wstring& u) {
        const std::wstring t = TrimStr(u);
        if (!t.empty() && std::find(urls.begin(), urls.end(), t) == urls.end()) urls.push_back(t);
    };
    if (e == scsSVN) {
        // The values are numbered url0, url1 and so on. The first empty or absent one ends the
        // loop, so entries after a gap in the numbering are not read.
        for (int i = 0;; ++i) {
            const std::wstring u = RegGetString(HKEY_CURRENT_USER, L"Software\\TortoiseSVN\\History\\repoURLS",
                                                L"url" + std::to_wstring(i));
            if (u.empty()) break;
            add(u);
        }
    } else if (e == scsTFS) {
        const std::wstring vs = L"SOFTWARE\\Microsoft\\VisualStudio";
        std::vector<std::wstring> keys;
        const auto versions = UserSubKeys(vs);
        // All three levels are walked backwards, so the key listed last by the registry comes
        // first, and a server comes before its own collections. With servers A and B, where B has
        // collections x and y, the keys are B, B's y, B's x, then A.
        for (auto v = versions.rbegin(); v != versions.rend(); ++v) {
            const std::wstring inst = vs + L"\\" + *v + L"\\TeamFoundation\\Instances";
            const auto servers = UserSubKeys(inst);
            for (auto sv = servers.rbegin(); sv != servers.rend(); ++sv) {
                const std::wstring server = inst + L"\\" + *sv;
                keys.push_back(server);
                const auto colls = UserSubKeys(server + L"\\Collections");
                for (auto c = colls.rbegin(); c != colls.rend(); ++c) keys.push_back(server + L"\\Collections\\" + *c);
            }
        }
        for (const std::wstring& k : keys) add(RegGetString(HKEY_CURRENT_USER, k, L"Uri"));
    } else if (e == scsP4) {
        add(RegGetString(HKEY_CURRENT_USER, L"SOFTWARE\\Perforce\\Environment", L"P4PORT"));
        if (prefs) {
            try {
                TScsCmd cmd;
                cmd.args = {FindSCSTool(scsP4, *prefs), L"info", L"-s"};
                int code = 0;
                const std::wstring out = ExecSCSTool(cmd, code, 60000, L"", 1);
                if (const size_t at = out.find(L"Server address:"); at != std::wstring::npos) {
                    const size_t end = out.find(L'\r', at);
                    add(out.substr(at + 15, end == std::wstring::npos ? std::wstring::npos : end - at - 15));
                }
            } catch (const std::exception& ex) {
                Trace(L"Perforce server address: " + ExceptionText(ex), 1);
            }
        }
    }
    return urls;
}

QV_IMPLEMENT_CLASS(TfmSCSConnect);
void TfmSCSConnect::DefineProps(TClassBuilder<TfmSCSConnect>&) {}

// Only builds the controls and wires their events. root stays unset until Init, so handlers that
// can run earlier have to test it, as the project list's picture function does.
TfmSCSConnect::TfmSCSConnect(TComponent* owner) : TBaseForm(owner) {
    SetName(L"fmSCSConnect");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(470);
    SetClientHeight(356);
    const int lx = 12, cx = 112, cw = 346;
    auto label = [&](const wchar_t* name, int y, const wchar_t* text) {
        return NewControl<TLabel>(this, this, name, lx, y + 3, 96, 15, text);
    };
    lbProject = label(L"lbProject", 12, L"Project Name:");
    // Both lists show each engine's picture: a project's that of its system, a system's its own.
    auto* projects = NewControl<TIconComboBox>(this, this, L"cbProject", cx, 12, cw, 23);
    projects->images = ScsEngineImages();
    // The list is filled by Init in the order of the preferences' children, so a row number is
    // also the child's index. A row out of range, or a child that is not a project, gives -1.
    projects->ImageOf = [this](int item) {
        TSCSPrefs* prefs = root ? root->scsPrj.get() : nullptr;
        auto* pref =
            prefs && item >= 0 && item < prefs->Count() ? dynamic_cast<TSCSProjectPref*>(prefs->Kid(item)) : nullptr;
        return pref ? int(pref->engine) : -1;
    };
    cbProject = projects;
    lbEngine = label(L"lbEngine", 42, L"System Type:");
    auto* engines = NewControl<TIconComboBox>(this, this, L"cbEngine", cx, 42, cw, 23);
    engines->images = ScsEngineImages();
    engines->ImageOf = [](int item) { return item; };
    cbEngine = engines;
    cbEngine->SetStyle(csDropDownList);
    for (const wchar_t* e : kEngines) cbEngine->Items()->Add(e);
    lblURL = label(L"lblURL", 72, L"Repository URL:");
    edURL = NewControl<TComboBox>(this, this, L"edURL", cx, 72, cw, 23);
    lbLogin = label(L"lbLogin", 102, L"User Name:");
    edLogin = NewControl<TEdit>(this, this, L"edLogin", cx, 102, cw, 23);
    lbPassword = label(L"lbPassword", 132, L"Password:");
    edPassword = NewControl<TEdit>(this, this, L"edPassword", cx, 132, cw, 23);
    edPassword->FPasswordChar = L'\u2022';
    lbWorkSpace = label(L"lbWorkSpace", 162, L"Workspace:");
    edWorkSpace = NewControl<TComboBox>(this, this, L"edWorkSpace", cx, 162, cw - 30, 23);
    btnBrowseWsp = NewControl<TButton>(this, this, L"btnBrowseWsp", cx + cw - 26, 162, 26, 23, L"...");
    btnBrowseWsp->SetHint(L"Browse files");
    lbWsNote = NewControl<TLabel>(this, this, L"lbWsNote", cx, 188, cw, 15,
                                  L"Enter local workspace root path, for example, C:\\Workspace");
    lbWsNote->FAutoSize = false;
    lbPrjRoot = label(L"lbPrjRoot", 212, L"Project Path:");
    edPrjRoot = NewControl<TEdit>(this, this, L"edPrjRoot", cx, 212, cw, 23);
    lbPrjNote =
        NewControl<TLabel>(this, this, L"lbPrjNote", cx, 238, cw, 30,
                           L"Enter project path relative to the repository root, for example, Project-1/DatabaseCode");
    lbPrjNote->FAutoSize = false;
    lbPrjNote->FWordWrap = true;
    lbPrjNote->SetBounds(cx, 238, cw, 30);
    chbPrjOnly = NewControl<TCheckBox>(this, this, L"chbPrjOnly", cx, 274, cw, 20,
                                       L"Limit Repository View to Project Path Only");
    lblSearchWS = NewControl<TLabel>(this, this, L"lblSearchWS", lx, 323, 280, 15, L"Searching for workspaces...");
    lblSearchWS->SetVisible(false);
    btnOk = NewControl<TButton>(this, this, L"btnOk", 302, 318, 75, 25, L"Connect");
    btnOk->SetDefault(true);
    btnCancel = NewControl<TButton>(this, this, L"btnCancel", 383, 318, 75, 25, L"Cancel");
    btnCancel->FCancel = true;
    btnCancel->FModalResult = mrCancel;

    cbProject->OnChange = [this](TObject*) { cbProjectChange(); };
    cbProject->OnSelect = [this](TObject*) { cbProjectChange(); };
    cbEngine->OnSelect = [this](TObject*) {
        cbEngineChange();
        UpdateConnectButton();
    };
    edURL->OnChange = [this](TObject*) { UpdateConnectButton(); };
    // For Perforce the server address leads to a workspace, so the check runs from this field; for
    // Subversion the workspace leads to the URL, so there the workspace field's events start it.
    edURL->OnSelect = [this](TObject*) {
        UpdateConnectButton();
        if (EngineOf(*cbEngine) == scsP4) CheckLastWSorURL();
    };
    edURL->OnExit = [this](TObject*) {
        if (EngineOf(*cbEngine) == scsP4) CheckLastWSorURL();
    };
    edWorkSpace->OnExit = [this](TObject*) { CheckLastWSorURL(); };
    edWorkSpace->OnDropDown = [this](TObject*) { edWorkSpaceDropDown(); };
    edWorkSpace->OnSelect = [this](TObject*) { CheckLastWSorURL(); };
    btnBrowseWsp->OnClick = [this](TObject*) {
        std::wstring folder = edWorkSpace->GetText();
        if (BrowseForFolder(Handle(), L"Select Workspace Directory:", folder)) edWorkSpace->SetText(folder);
    };
    // Enter in the workspace field opens the folder picker rather than connecting.
    FKeyPreview = true;
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) { edWorkSpaceKeyDown(key); };
    // The button has no modal result of its own, unlike Cancel: Connect may refuse the workspace,
    // and the dialog must then stay open with the fields as typed.
    btnOk->OnClick = [this](TObject*) {
        if (Connect()) SetModalResult(mrOk);
    };
    OnClose = [this](TObject*, TCloseAction& a) { CloseForm(a); };
    InitForm(nullptr, L"Source Code Repository Connection", 0);
}

namespace {

// The one search of a process. Its thread may outlive the dialog (and the module's end), so the
// state is never freed; the dialog that started it is told when it ends, if still open.
struct TWorkspaceSearch {
    std::mutex lock;
    // lock guards both flags, the counter and the list. done is set only by a search that ran to
    // its end; from then on the drop-down reuses found for the rest of the process instead of
    // scanning again.
    bool running = false, done = false;
    int started = 0;
    std::vector<TFoundWorkingCopy> found;
    std::atomic<HWND> wnd{nullptr};
    // Atomic because the scan polls it between folders and drives without taking the lock.
    std::atomic<bool> stop{false};
};
TWorkspaceSearch& Search() {
    static auto* s = new TWorkspaceSearch;
    return *s;
}

// Wine's ntdll exports this function and the one of Windows does not, so finding it is enough; it
// is not called.
bool UnderWine() {
    HMODULE nt = ::GetModuleHandleW(L"ntdll.dll");
    return nt && ::GetProcAddress(nt, "wine_get_version");
}

// The body of the search thread. It scans without the lock and collects into a local list, so
// dialogs can read the shared state meanwhile, and publishes the whole result in one step at the
// end.
void SearchDrives() {
    TWorkspaceSearch& s = Search();
    TWorkingCopyScan how;
    how.stop = [&s] { return s.stop.load(); };
    // Junctions and links are never entered, so the walk ends.
    how.isLink = [](const std::wstring& path) {
        const DWORD a = ::GetFileAttributesW(path.c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    std::vector<TFoundWorkingCopy> all;
    const DWORD drives = ::GetLogicalDrives();
    const bool wine = UnderWine();
    for (int d = 0; d < 26 && !s.stop; ++d) {
        // Bit 0 stands for A:, bit 1 for B: and so on; the shift binds tighter than the mask. A
        // value of 0x0C therefore visits C: and D: only.
        if (!(drives >> d & 1)) continue;
        const wchar_t letter = wchar_t(L'A' + d);
        // Under Wine Z: is the whole host file system: not a drive of this machine's own.
        if (wine && letter == L'Z') continue;
        const std::wstring root = std::wstring(1, letter) + L":\\";
        // Network, removable and optical drives are left out.
        if (::GetDriveTypeW(root.c_str()) != DRIVE_FIXED) continue;
        for (TFoundWorkingCopy& w : ScanForWorkingCopies(root, how)) all.push_back(std::move(w));
    }
    std::lock_guard<std::mutex> g(s.lock);
    // Cleared before the test of stop, so that an abandoned search also makes way for a new one.
    s.running = false;
    if (s.stop) return; // ended with its dialog: a later one searches again
    s.found = std::move(all);
    s.done = true;
    // Posted while the lock is held, so the destructor either runs first and sets stop, or finds
    // the search already over. The exchange forgets the window, which is thus told once.
    if (HWND w = s.wnd.exchange(nullptr)) ::PostMessageW(w, WM_SCSWORKSPACESFOUND, 0, 0);
}

} // namespace

std::vector<TFoundWorkingCopy> FoundWorkingCopies() {
    std::lock_guard<std::mutex> g(Search().lock);
    return Search().found;
}

int WorkspaceSearchesStarted() {
    std::lock_guard<std::mutex> g(Search().lock);
    return Search().started;
}

// Abandons a running search only when this dialog's window is the one waiting for it; a search
// started by another window goes on. The thread is not waited for: it sees stop at its next poll.
TfmSCSConnect::~TfmSCSConnect() {
    if (gForm == this) gForm = nullptr;
    TWorkspaceSearch& s = Search();
    std::lock_guard<std::mutex> g(s.lock);
    if (s.wnd.load() == (HandleAllocated() ? Handle() : nullptr) && s.running) {
        s.wnd = nullptr;
        s.stop = true;
    }
}

// Gets the keys of the whole form through FKeyPreview, hence the focus test. The focus is usually
// in the combo box's inner edit window, so its parent is compared too. While the list is dropped
// down Enter is left alone, to choose from it; otherwise the key is set to 0 so that nothing else
// acts on it.
void TfmSCSConnect::edWorkSpaceKeyDown(WORD& key) {
    if (key != VK_RETURN || !edWorkSpace->HandleAllocated() || edWorkSpace->DroppedDown()) return;
    const HWND focus = ::GetFocus();
    if (focus != edWorkSpace->Handle() && ::GetParent(focus) != edWorkSpace->Handle()) return;
    key = 0;
    btnBrowseWsp->Click();
}

// Starts the search on first use, for Subversion and Git only. A finished search is shown again at
// once, a running one is left to finish, and otherwise a new one is started with this window as
// the one to tell.
void TfmSCSConnect::edWorkSpaceDropDown() {
    const TSCSEngineType e = EngineOf(*cbEngine);
    if (e != scsSVN && e != scsGIT) return;
    TWorkspaceSearch& s = Search();
    {
        std::lock_guard<std::mutex> g(s.lock);
        if (s.done) {
            ::PostMessageW(Handle(), WM_SCSWORKSPACESFOUND, 0, 0);
            return;
        }
        if (s.running) return;
        // Set under the same lock as the tests above and before the thread exists, so a second
        // drop-down cannot start another search.
        s.running = true;
        s.stop = false;
        ++s.started;
        s.wnd = Handle();
    }
    lblSearchWS->SetCaption(L"Searching for workspaces...");
    lblSearchWS->SetVisible(true);
    std::thread(SearchDrives).detach();
}

// Runs on the window's thread when the search's message arrives. The engine is read anew, since
// the user may have changed it during the scan; one without a workspace search just hides the
// note.
void TfmSCSConnect::ShowFoundWorkspaces() {
    const TSCSEngineType e = EngineOf(*cbEngine);
    if (e != scsSVN && e != scsGIT) {
        lblSearchWS->SetVisible(false);
        return;
    }
    const int kind = e == scsSVN ? 1 : 2;
    std::size_t n = 0;
    const std::wstring text = edWorkSpace->GetText();
    for (const TFoundWorkingCopy& w : FoundWorkingCopies()) {
        if (w.kind != kind) continue;
        // Counts every copy of this kind, also those already listed. With three found and one of
        // them in the list from earlier projects, two are added and the note is given 3.
        ++n;
        if (edWorkSpace->Items()->IndexOf(w.folder) < 0) edWorkSpace->Items()->Add(w.folder);
    }
    edWorkSpace->SetText(text);
    lblSearchWS->SetCaption(FoundWorkspacesText(n));
    lblSearchWS->SetVisible(n >= 1);
}

void TfmSCSConnect::WndProc(TMessage& m) {
    if (m.Msg == WM_SCSWORKSPACESFOUND) {
        ShowFoundWorkspaces();
        m.Result = 0;
        return;
    }
    TBaseForm::WndProc(m);
}

// Chooses the starting project: the one passed in, else the target's last used one, else the
// first. With three projects, no pref and the third used last, sel stays -1, last is 2 and row 2
// is shown. Must be called before the form is shown, as ShowSCSConnect does.
void TfmSCSConnect::Init(TPrefsRoot& r, TTargetPref* t, TSCSProjectPref* pref) {
    root = &r;
    trm = t;
    Handle(); // the controls' windows first: the texts set below go into them

    TSCSPrefs* prefs = root->scsPrj.get();
    int sel = -1, last = -1;
    for (int i = 0; prefs && i < prefs->Count(); ++i) {
        cbProject->Items()->Add(prefs->Kid(i)->Caption());
        if (prefs->Kid(i) == pref) sel = i;
        if (trm && prefs->Kid(i) == trm->lastSCSPrj) last = i;
    }
    if (sel < 0) sel = last;
    if (sel < 0 && prefs && prefs->Count() > 0) sel = 0;
    if (sel < 0) {
        cbProject->SetText(L"New SCS Project");
        cbEngine->SetItemIndex(scsSVN);
    } else {
        cbProject->SetItemIndex(sel);
        cbProject->SetText(prefs->Kid(sel)->Caption());
        cbProjectChange();
    }
    UpdateConnectButton();
}

// Looks the project up by the text, not the row, so typing a known name loads it as well. A name
// that matches none leaves the other fields alone, so a new project can start from the values of
// the one shown before.
void TfmSCSConnect::cbProjectChange() {
    TSCSPrefs* prefs = root ? root->scsPrj.get() : nullptr;
    const std::wstring name = cbProject->GetText();
    for (int i = 0; prefs && i < prefs->Count(); ++i) {
        auto* p = dynamic_cast<TSCSProjectPref*>(prefs->Kid(i));
        if (!p || !EqualIdentText(p->Caption(), name)) continue;
        cbEngine->SetItemIndex(p->engine);
        cbEngineChange();
        edURL->SetText(p->URL);
        edPrjRoot->SetText(p->rootPath);
        edLogin->SetText(p->login);
        edPassword->SetText(p->password);
        edWorkSpace->SetText(p->wspDir);
        chbPrjOnly->SetChecked(p->onlyPrj);
        break;
    }
    UpdateConnectButton();
}

// Adapts the labels, the masking of the password and both suggestion lists to the chosen engine.
// Clearing lastWS first lets the next check look at a value again that was already checked under
// the former engine.
void TfmSCSConnect::cbEngineChange() {
    lastWS.clear();
    const TSCSEngineType e = EngineOf(*cbEngine);
    lbPassword->SetCaption(ScsPasswordLabel(e));
    edPassword->FPasswordChar = ScsPasswordMasked(e) ? L'\u2022' : 0;
    // The field only stores the character; a window that already exists must be told by message
    // and repainted, or the text on screen would keep its old look.
    if (edPassword->HandleAllocated()) {
        ::SendMessageW(edPassword->Handle(), EM_SETPASSWORDCHAR, edPassword->FPasswordChar, 0);
        ::InvalidateRect(edPassword->Handle(), nullptr, TRUE);
    }
    lblURL->SetCaption(ScsUrlLabel(e));
    // The URLs and workspaces of the earlier projects of this engine; the texts typed stay.
    const std::wstring url = edURL->GetText(), ws = edWorkSpace->GetText();
    edURL->Items()->Clear();
    edWorkSpace->Items()->Clear();
    std::vector<std::wstring> urls, wss;
    if (root && root->scsPrj) ScsSuggestions(*root->scsPrj, e, urls, wss);
    // Then what the machine's other tools remember.
    for (const std::wstring& u : ScsRegistrySuggestions(e, root ? root->scsPrj.get() : nullptr))
        if (std::find(urls.begin(), urls.end(), u) == urls.end()) urls.push_back(u);
    for (const std::wstring& u : urls) edURL->Items()->Add(u);
    for (const std::wstring& w : wss) edWorkSpace->Items()->Add(w);
    edURL->SetText(url);
    edWorkSpace->SetText(ws);
}

// Fills in only the address and the engine; the other fields keep their defaults, so a rule in
// ScsConnectEnabled that needs them would also need them set here.
void TfmSCSConnect::UpdateConnectButton() {
    TScsConnectFields f;
    f.url = edURL->GetText();
    f.engine = EngineOf(*cbEngine);
    btnOk->SetEnabled(ScsConnectEnabled(f));
}

// Offers the counterpart of what was entered: for Perforce the workspace that belongs to the
// server, for Subversion the URL that belongs to the workspace. It changes a field only after a
// Yes, and asks nothing when both already agree.
void TfmSCSConnect::CheckLastWSorURL() {
    if (!root || !root->scsPrj) return;
    if (EngineOf(*cbEngine) == scsP4) {
        // The server's client root offered as the workspace, asked without a password on the
        // command line.
        const std::wstring port = TrimStr(edURL->GetText());
        if (port.empty() || EqualIdentText(port, lastWS)) return;
        // lastWS holds the server address here and the folder in the Subversion part. It is set
        // before the tool runs and the question appears, so further select and exit events for the
        // same value return at once, also after a No.
        lastWS = port;
        std::wstring clientRoot;
        try {
            clientRoot = ScsP4ClientRoot(FindSCSTool(scsP4, *root->scsPrj), port, TrimStr(edLogin->GetText()),
                                         edPassword->GetText());
        } catch (const std::exception& e) {
            Trace(L"Perforce client check: " + ExceptionText(e), 1);
        }
        if (clientRoot.empty() || EqualIdentText(clientRoot, TrimStr(edWorkSpace->GetText()))) return;
        if (ScsUi().Ask(L"Selected host " + lastWS + L" is associated with the workspace " + clientRoot + L".\r\n" +
                            L"Do you want to use this workspace?",
                        L"Information", scsmb::YesNo) == scsmb::IdYes)
            edWorkSpace->SetText(clientRoot);
        return;
    }
    if (EngineOf(*cbEngine) != scsSVN) return;
    const std::wstring ws = TrimStr(edWorkSpace->GetText());
    // A folder that does not exist is not remembered in lastWS, so it is checked again on a later
    // event, once it has been created.
    if (ws.empty() || EqualIdentText(ws, lastWS) || !IsDir(ws)) return;
    lastWS = ws;
    const std::wstring url = WorkingCopyUrl(*root->scsPrj, ws);
    if (url.empty() || url == TrimStr(edURL->GetText())) return;
    if (ScsUi().Ask(L"Selected workspace " + lastWS + L" is associated with the repository URL " + url + L".\r\n" +
                        L"Do you want to use this URL?",
                    L"Information", scsmb::YesNo) == scsmb::IdYes) {
        edURL->SetText(url);
        UpdateConnectButton();
    }
}

// The settings are applied and saved before the workspace is tested, so they are kept even when it
// is refused and the dialog stays open. A failed save is only traced and does not stop the
// connection.
bool TfmSCSConnect::Connect() {
    if (!root || !root->scsPrj) return false;
    TScsConnectFields f;
    f.project = TrimStr(cbProject->GetText());
    f.url = edURL->GetText();
    f.prjRoot = edPrjRoot->GetText();
    f.login = edLogin->GetText();
    f.password = edPassword->GetText();
    f.workspace = edWorkSpace->GetText();
    f.engine = EngineOf(*cbEngine);
    f.prjOnly = chbPrjOnly->Checked();
    bool changed = false;
    chosen = ScsApplyConnect(*root->scsPrj, f, trm, changed);
    if (changed && !SaveSCSProjects(*root, trm)) Trace(L"The source-control settings were not saved", 1);
    if (!ScsWorkspaceUsable(f.workspace)) {
        ShowError(kScsBadWorkspace);
        return false;
    }
    return true;
}

TfmSCSConnect* OpenScsConnectDialog() { return gForm; }

// pref is both input, the project to preselect, and output, changed only on success. The result
// mrOk is tested besides chosen, because a refused Connect followed by Cancel leaves chosen set.
// chosen is read after ShowModal, so the form must still exist then.
bool ShowSCSConnect(TPrefsRoot& root, TTargetPref* trm, TSCSProjectPref*& pref) {
    if (gForm) return false;
    auto* form = new TfmSCSConnect(nullptr);
    gForm = form;
    form->Init(root, trm, pref);
    const int r = form->ShowModal();
    const bool ok = r == mrOk && form->chosen;
    if (ok) pref = form->chosen;
    gForm = nullptr;
    return ok;
}

// Cancelling the dialog leaves the current project as it was. Once confirmed, the old project is
// freed before the new one is made, so when the constructor throws the old one is already gone;
// EAbort ends this silently, other errors are shown.
bool SelectSCSProject(TAssistManager* am, TPrefsRoot& root, TTargetPref* trm) {
    TSCSProject* cur = SCSProject.load();
    TSCSProjectPref* pref = cur ? cur->pref : nullptr;
    if (!ShowSCSConnect(root, trm, pref) || !pref) return false;
    FreeSCSProject();
    try {
        new TSCSProject(am, pref); // becomes SCSProject; the project frees itself with FreeSCSProject
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
    return SCSProject.load() != nullptr;
}

} // namespace qv
