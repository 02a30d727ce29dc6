#include "ui/win/MdiTabsWin.h"

#include <shellapi.h>
#include <uxtheme.h>

#include <set>

#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/LogUnitWin.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/vcl/win/Controls.h"
#include "ui/vcl/win/VclModule.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

const std::wstring clientProp = L"Subclass.MdiClient";

std::set<const TMdiClient*>& LiveClients() {
    static std::set<const TMdiClient*> s;
    return s;
}

// One document window's subclass while it has a tab.
class TMdiChild : public TSubclass {
public:
    TMdiChild(HWND doc, TMdiTab* t, TMdiClient* c) : TSubclass(doc, false), tab(t), client(c) { SetSubclassed(true); }
    ~TMdiChild() override { SetSubclassed(false); }
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_SYSCOMMAND) {
            switch (wParam & 0xFFF0) {
                case SC_SIZE:
                case SC_MOVE:
                case SC_MINIMIZE:
                case SC_RESTORE:
                    return 0; // documents stay maximized under the strip
                default:
                    break;
            }
            if ((wParam & 0xFFFF) == 0xF012) return 0;
        }
        const LRESULT res = WndProcPrev(msg, wParam, lParam);
        switch (msg) {
            case WM_SETTEXT:
                tab->SetCaption(GetWndText(wnd, 1024), true);
                break;
            case WM_NCACTIVATE:
                if (wParam && client->tabs) client->tabs->Refresh(false);
                break;
            case WM_DESTROY:
                // Removing the tab frees this subclass: nothing of it is touched afterwards.
                if (client->tabs) client->tabs->TabDel(tab);
                break;
            default:
                break;
        }
        return res;
    }
    TMdiTab* tab;
    TMdiClient* client;
};

// A text at a pointer that a window of this process returned, read without faulting.
std::wstring ReadOwnText(const wchar_t* p) {
    std::wstring s;
    wchar_t buf[256];
    for (std::size_t off = 0; p && off < 32768; off += 256) {
        SIZE_T got = 0;
        if (!::ReadProcessMemory(::GetCurrentProcess(), p + off, buf, sizeof(buf), &got) || got < sizeof(wchar_t)) {
            // the end of readable memory: take what reads one character at a time
            for (std::size_t i = 0; i < 256; ++i) {
                wchar_t ch = 0;
                if (!::ReadProcessMemory(::GetCurrentProcess(), p + off + i, &ch, sizeof(ch), &got) || !ch) return s;
                s += ch;
            }
            continue;
        }
        for (std::size_t i = 0; i < got / sizeof(wchar_t); ++i) {
            if (!buf[i]) return s;
            s += buf[i];
        }
    }
    return s;
}

bool InThisProcess(HWND w) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    return pid == ::GetCurrentProcessId();
}

} // namespace

TMdiClient::TMdiClient(HWND client) : TSubclass(client, false) {
    LiveClients().insert(this);
    SetSubclassed(true);
    AddSubclass(clientProp, this);
    // The strip is a sibling of the client in the host's frame: the host's children must not
    // paint over it.
    SetClipStyles(client);
    tabs = TPanWnd::Create<TMdiTabsPan>(::GetParent(client), 1, reinterpret_cast<std::intptr_t>(this), this);
    TabsInit();
}

TMdiClient::~TMdiClient() {
    dying = true;
    LiveClients().erase(this);
    if (Subclassed()) DelSubclass(clientProp);
    SetSubclassed(false);
    if (TMdiTabsPan* t = tabs) {
        t->Hide();
        TPanWnd::Free(t); // the tabs give the documents back their system menus
        tabs = nullptr;
    }
    if (wnd && ::IsWindow(wnd)) Refresh();
}

TMdiClient* FindMdiClient(HWND wnd) {
    if (!wnd || !InThisProcess(wnd)) return nullptr;
    auto* c = static_cast<TMdiClient*>(::GetPropW(wnd, (clientProp + SubclassSuffix()).c_str()));
    return c && LiveClients().count(c) ? c : nullptr;
}

void FreeMdiClients() {
    while (!LiveClients().empty()) delete const_cast<TMdiClient*>(*LiveClients().rbegin());
}

HWND ShowMdiTabsImpl(HWND wnd, bool show) {
    if (!show) {
        delete FindMdiClient(wnd);
        return nullptr;
    }
    if (!wnd) {
        HWND top = RootWnd(nullptr);
        wnd = top ? ::FindWindowExW(top, nullptr, L"MDIClient", nullptr) : nullptr;
    }
    if (!wnd || !InThisProcess(wnd)) return nullptr;
    TMdiClient* c = FindMdiClient(wnd);
    if (!c) c = new TMdiClient(wnd);
    return PanWindow(c->tabs);
}

bool TMdiClient::IsMaximized() const {
    BOOL max = FALSE;
    HWND act = reinterpret_cast<HWND>(::SendMessageW(wnd, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&max)));
    return act && max;
}

HWND TMdiClient::GetActiveWnd() const { return reinterpret_cast<HWND>(::SendMessageW(wnd, WM_MDIGETACTIVE, 0, 0)); }
void TMdiClient::SetActiveWnd(HWND doc) { ::PostMessageW(wnd, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(doc), 0); }
void TMdiClient::CloseChildWnd(HWND doc) { ::PostMessageW(doc, WM_CLOSE, 0, 0); }

void TMdiClient::Refresh() {
    ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMdiClient::MaximizeActive() {
    HWND act = GetActiveWnd();
    if (act && !IsMaximized()) ::SendMessageW(wnd, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(act), 0);
}

void TMdiClient::TabsInit() {
    for (HWND c = ::GetWindow(wnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        if (::GetParent(c) == wnd) tabs->TabAdd(reinterpret_cast<std::uintptr_t>(c), false);
    if (tabs->TabCount() > 0) {
        tabs->Show(true);
        MaximizeActive();
    }
    tabs->Refresh(false);
}

void TMdiClient::TabCreated(TMdiTab& tab) {
    HWND doc = reinterpret_cast<HWND>(tab.Doc());
    tab.child = new TMdiChild(doc, &tab, this);
    // Under the strip a document has no system menu (its tab has the close button); the
    // client may force the style at creation, so it goes here too.
    ::SetWindowLongW(doc, GWL_STYLE, ::GetWindowLongW(doc, GWL_STYLE) & ~WS_SYSMENU);
}

void TMdiClient::TabFreed(TMdiTab& tab) {
    auto* c = static_cast<TMdiChild*>(tab.child);
    tab.child = nullptr;
    if (!c) return;
    HWND doc = c->wnd;
    delete c;
    if (::IsWindow(doc)) ::SetWindowLongW(doc, GWL_STYLE, ::GetWindowLongW(doc, GWL_STYLE) | WS_SYSMENU);
}

bool TMdiClient::IsModified(std::uintptr_t doc) {
    DWORD_PTR r = 0;
    return ::SendMessageTimeoutW(reinterpret_cast<HWND>(doc), WM_DOC_ISMODIFIED, 0, 0, SMTO_ABORTIFHUNG, 500, &r) &&
           r == 1;
}

std::wstring TMdiClient::FileName(std::uintptr_t doc) {
    HWND d = reinterpret_cast<HWND>(doc);
    if (!InThisProcess(d)) return {}; // a pointer only means something in our own memory
    DWORD_PTR r = 0;
    if (!::SendMessageTimeoutW(d, WM_DOC_FILENAME, 0, 0, SMTO_ABORTIFHUNG, 500, &r) || !r) return {};
    return ReadOwnText(reinterpret_cast<const wchar_t*>(r));
}

std::wstring TMdiClient::DocHint(std::uintptr_t doc) {
    const HWND wnd = reinterpret_cast<HWND>(doc);
    if (!wnd || !::IsWindow(wnd)) return {};
    // Only the window's own mark: an ancestor that is a control says nothing of this window.
    auto* c = static_cast<TWinControl*>(::GetPropW(wnd, VclWindowProp().c_str()));
    return c ? c->Hint() : std::wstring();
}

std::wstring TMdiClient::DocText(std::uintptr_t doc) { return GetWndText(reinterpret_cast<HWND>(doc), 1024); }

void TMdiClient::TabMoved(int oldIdx, int newIdx) {
    ::SendMessageW(::GetParent(wnd), WM_APP_TABMOVED, static_cast<WPARAM>(oldIdx), static_cast<LPARAM>(newIdx));
}

void TMdiClient::TabManager() { ::SendMessageW(::GetParent(wnd), WM_COMMAND, cmdTabManager, 0); }

void TMdiClient::OpenFolder(const std::wstring& file) {
    const auto r = reinterpret_cast<std::intptr_t>(::ShellExecuteW(
        wnd, nullptr, L"explorer.exe", (L"/select, \"" + file + L"\"").c_str(), nullptr, SW_SHOWNORMAL));
    if (r <= 32) ShowError(ShellExecErrorText(L"explorer.exe", r));
}

bool TMdiClient::HostIsScrivlet() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    const auto slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name = name.substr(slash + 1);
    return name.size() >= 8 && EqualText(name.substr(0, 8), L"scrivlet");
}

TColor TMdiClient::PanelColor() {
    OSVERSIONINFOW vi{sizeof(vi)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExW(&vi);
#pragma GCC diagnostic pop
    if (vi.dwMajorVersion >= 6 && ::IsThemeActive()) return RGBColor(211, 218, 237);
    return static_cast<TColor>(::GetSysColor(COLOR_BTNFACE));
}

LRESULT TMdiClient::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!tabs) return WndProcPrev(msg, wParam, lParam);
    switch (msg) {
        case WM_MDICREATE:
            if (auto* cs = reinterpret_cast<MDICREATESTRUCTW*>(lParam)) {
                ::SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
                tabs->Show(true);
                cs->style = (cs->style & ~static_cast<DWORD>(WS_SYSMENU)) | WS_MAXIMIZE;
            }
            break;
        case WM_MDIACTIVATE:
            ::SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
            break;
        case WM_MDIRESTORE:
        case WM_MDITILE:
        case WM_MDICASCADE:
        case WM_MDIICONARRANGE:
            return 0;
        default:
            break;
    }
    const LRESULT res = WndProcPrev(msg, wParam, lParam);
    switch (msg) {
        case WM_NCCALCSIZE:
            // The strip's own flag, not whether it can be seen: a frame that makes its documents
            // before it shows itself (the tabbed editor opening its command line's files) lays the
            // client out while hidden, and showing the frame calculates nothing again.
            if (::GetWindowLongW(PanWindow(tabs), GWL_STYLE) & WS_VISIBLE) {
                RECT* r =
                    wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
                const int h = tabs->PanelHeight();
                if (tabs->tabsPos == TMdiTabsPos::tpBottom) {
                    tabs->site->SetBounds(r->left, r->bottom - h, r->right - r->left, h);
                    r->bottom -= h - 1;
                } else {
                    tabs->site->SetBounds(r->left, r->top, r->right - r->left, h);
                    r->top += h - 1;
                }
                tabs->site->BringToFront();
                tabs->Refresh(false);
            }
            break;
        case WM_PARENTNOTIFY:
            if (LOWORD(wParam) == WM_CREATE) {
                HWND child = reinterpret_cast<HWND>(lParam);
                if (::GetParent(child) == wnd && !tabs->TabFind(reinterpret_cast<std::uintptr_t>(child)))
                    tabs->TabAdd(reinterpret_cast<std::uintptr_t>(child), true);
            }
            break;
        case WM_MDICREATE:
        case WM_MDIACTIVATE:
            MaximizeActive();
            ::SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
            ::RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
            if (tabs->TabCount() == 0)
                tabs->Hide();
            else
                tabs->Refresh(false);
            break;
        case WM_DESTROY:
            delete this;
            break; // the strip goes with the client
        default:
            break;
    }
    return res;
}

} // namespace qv
