// Time a key spends in the target layer: an EDIT holding a 10,000-line script, attached as a
// target, gets key-down, character and key-up messages; the same keys go to an EDIT with the
// same text that is not attached (the peer, the host's own cost). Under the target's subclass
// a timing procedure measures the EDIT's own time inside each key, so our share is the whole
// key less that, less the dispatch of the same three messages into a third EDIT under the same
// timing procedure: what remains is the subclass chain, the window procedure and the key
// handling. Printed: p50
// and p99 of each, and the thread message hook's time per key-down. Run under Wine with a
// display:
//   bench_attach_key [keys [lines]]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "attach/TargetTypes.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetHook.h"
#include "attach/win/TargetManager.h"
#include "foundation/Global.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

// The EDIT's own procedure under the target's subclass, timed.
WNDPROC editProc = nullptr;
double hostMicros = 0;
LRESULT CALLBACK TimedHost(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    const auto t0 = Clock::now();
    LRESULT r = ::CallWindowProcW(editProc, w, m, wp, lp);
    hostMicros += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return r;
}

std::wstring Script(int lines) {
    std::wstring s;
    for (int i = 0; i < lines; ++i)
        s += L"select o.order_id, o.customer_id, sum(i.quantity * i.unit_price) from orders o join order_items i on "
             L"i.order_id = o.order_id where o.order_id = " +
             std::to_wstring(i) + L";\r\n";
    return s;
}

HWND MakeEdit(const std::wstring& text) {
    HWND w = ::CreateWindowExW(
        0, L"EDIT", L"",
        WS_OVERLAPPEDWINDOW | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL, 0,
        0, 600, 400, nullptr, nullptr, nullptr, nullptr);
    ::SendMessageW(w, EM_SETLIMITTEXT, 0, 0);
    ::SetWindowTextW(w, text.c_str());
    const int mid = static_cast<int>(::SendMessageW(w, EM_LINEINDEX, 5000, 0));
    ::SendMessageW(w, EM_SETSEL, mid, mid);
    return w;
}

// One key: down, the character, up; microseconds.
double Key(HWND w, wchar_t ch) {
    const auto t0 = Clock::now();
    ::SendMessageW(w, WM_KEYDOWN, static_cast<WPARAM>(::VkKeyScanW(ch) & 0xFF), 0x00000001);
    ::SendMessageW(w, WM_CHAR, ch, 0x00000001);
    ::SendMessageW(w, WM_KEYUP, static_cast<WPARAM>(::VkKeyScanW(ch) & 0xFF), 0xC0000001);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

void Print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-34s p50 %8.1f us   p99 %8.1f us\n", what, v[v.size() / 2], v[v.size() * 99 / 100]);
}

} // namespace

} // namespace qv

using namespace qv;

int main(int argc, char** argv) {
    const int keys = argc > 1 ? std::max(100, std::atoi(argv[1])) : 2000;
    InstallWin32Seams();
    // Options: the factory file with a target for this program's EDIT windows.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_attach_bench";
    std::filesystem::create_directories(dir);
    {
        TPrefsRoot root(QV_FACTORY_FILE);
        if (!root.Load()) {
            std::fprintf(stderr, "cannot read the factory options\n");
            return 1;
        }
        auto* t = static_cast<TTargetPref*>(root.targets->AddKid());
        t->FCaption = L"Bench";
        t->exeName = L"bench_attach_key.exe";
        t->clsName = L"Edit";
        t->SetDbType(dbSqlite, false, nullptr);
        t->keys.key[0] = static_cast<int32_t>(HotKeyWordOf(hkCtrl, 0x20));
        t->initRefs.GetRefs(*t);
        root.raw_file = (dir / "Quorvane.qvs").wstring();
        root.Save();
    }
    PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
    const int lines = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    const std::wstring text = Script(lines);
    HWND peer = MakeEdit(text), target = MakeEdit(text), timedPeer = MakeEdit(text);
    editProc =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimedHost)));
    ::SetWindowLongPtrW(timedPeer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimedHost));
    if (!AttachAttachWindow(target, nullptr, L"Bench")) {
        std::fprintf(stderr, "the EDIT was not attached\n");
        return 1;
    }
    const wchar_t typed[] = L"abc xyz, ";
    std::vector<double> tPeer, tTarget, tHook, tOurs;
    for (int i = 0; i < keys; ++i) {
        const wchar_t ch = typed[i % (sizeof(typed) / sizeof(typed[0]) - 1)];
        tPeer.push_back(Key(peer, ch));
        hostMicros = 0;
        tTarget.push_back(Key(target, ch));
        const double attachedShare = tTarget.back() - hostMicros;
        hostMicros = 0;
        const double plain = Key(timedPeer, ch);
        // The same key into the unattached EDIT under the same timing procedure: the messages'
        // own dispatch, which is not ours.
        const double dispatch = plain - hostMicros;
        tOurs.push_back(std::max(0.0, attachedShare - dispatch));
        MSG m{target, WM_KEYDOWN, static_cast<WPARAM>(::VkKeyScanW(ch) & 0xFF), 1, 0, {}};
        const auto t0 = Clock::now();
        TargetGetMsgProc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&m));
        tHook.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::vector<double> ours = tOurs;
    std::printf("%d keys into an EDIT of %d lines\n", keys, lines);
    Print("host EDIT alone (peer)", tPeer);
    Print("attached EDIT", tTarget);
    Print("our share (attached - EDIT's own)", ours);
    Print("message hook, per key-down", tHook);
    std::sort(ours.begin(), ours.end());
    std::printf("goal: our share <= 1000 us at p99: %s (ratio to the host EDIT at p50: %.3f)\n",
                ours[ours.size() * 99 / 100] <= 1000 ? "met" : "missed", ours[ours.size() / 2] / std::max(1.0, [&] {
                                                                             std::vector<double> p = tPeer;
                                                                             std::sort(p.begin(), p.end());
                                                                             return p[p.size() / 2];
                                                                         }()));
    AttachDetachWindow(target);
    return 0;
}
