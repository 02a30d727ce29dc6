// Time a key spends in the target layer: an EDIT holding a 10,000-line script, attached as a
// target, gets key-down, character and key-up messages; the same keys go to an EDIT with the
// same text that is not attached (the peer, the host's own cost). A timing procedure above the
// target's subclass measures each message's whole way through our chain and the EDIT, one
// under it the EDIT's own time for the key's messages: our share is the difference, the
// subclass chain, the window procedure and the key handling, with the EDIT's time answering
// the questions our handling asks it. The keys run in alternating rounds with the subclass lookups
// answered from the unit's copies and asked of the window each time, and with the comment test
// walking the text from its start on every key as it did before it kept its state, and with the
// adapter's line questions asked of the EDIT (each a walk over its lines) instead of answered
// from the lines it keeps. Printed:
// p50 and p99 of each, and the thread message hook's time per key-down. Run under Wine with a display:
//   bench_attach_key [keys [lines]]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "assist/CommentScan.h"
#include "assist/EditUnit.h"
#include "attach/TargetTypes.h"
#include "edit/win/StandardEC.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetHook.h"
#include "attach/win/TargetManager.h"
#include "foundation/Global.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/Subclass.h"
#include "foundation/win/Win32Seams.h"

namespace qv {

namespace {

using Clock = std::chrono::steady_clock;

// A timing procedure: the time of the procedure it wraps, added up per message; with asked,
// the messages other than the key's own (our questions to the control) are added up there.
template <WNDPROC* wrapped, double* micros, double* asked>
LRESULT CALLBACK Timed(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    const auto t0 = Clock::now();
    LRESULT r = ::CallWindowProcW(*wrapped, w, m, wp, lp);
    const double d = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    if (asked && m != WM_KEYDOWN && m != WM_CHAR && m != WM_KEYUP)
        *asked += d;
    else
        *micros += d;
    return r;
}
// Under the target's subclass: the EDIT's own time for the key, and its time answering our
// questions (part of our share). Above it: our chain and the EDIT together.
WNDPROC editProc = nullptr, oursProc = nullptr;
double hostMicros = 0, askedMicros = 0, chainMicros = 0;
constexpr WNDPROC TimedHost = &Timed<&editProc, &hostMicros, &askedMicros>;
constexpr WNDPROC TimedChain = &Timed<&oursProc, &chainMicros, nullptr>;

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
    HWND peer = MakeEdit(text), target = MakeEdit(text);
    editProc =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TimedHost)));
    if (!AttachAttachWindow(target, nullptr, L"Bench")) {
        std::fprintf(stderr, "the EDIT was not attached\n");
        return 1;
    }
    oursProc =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(TimedChain)));
    const wchar_t typed[] = L"abc xyz, ";
    std::printf("%d keys into an EDIT of %d lines\n", keys, lines);
    TTargetManager* trm = TTargetManager::Get(target);
    if (!trm || !trm->edit) {
        std::fprintf(stderr, "the EDIT has no target manager\n");
        return 1;
    }
    // The same keys three ways, alternating in rounds so all see the same machine: the product's
    // (subclass lookups answered from the unit's copies, the comment test resuming from the state
    // it kept), the lookups asked of the window each time, and the comment test walking the text
    // from its start on every key (the previous way).
    static const char* const modeNames[] = {"the product's way", "lookups asked of the window (GetPropW)",
                                            "comment test walking from the text's start",
                                            "line questions asked of the EDIT (no kept lines)"};
    constexpr int kModes = 4;
    auto* stdEc = dynamic_cast<TStandardEC*>(trm->edit->ec);
    struct TRun {
        std::vector<double> peer, target, hook, ours, oursLetters, oursSeparators, askedSeparators;
    } runs[kModes];
    for (int round = 0; round < 10; ++round)
        for (int mode = 0; mode < kModes; ++mode) {
            AnswerSubclassLookupsFromCopies(mode != 1);
            trm->edit->keepScanState = mode != 2;
            if (stdEc) stdEc->keepLines = mode != 3;
            TRun& r = runs[mode];
            for (int i = 0; i < keys / 10; ++i) {
                const wchar_t ch = typed[i % (sizeof(typed) / sizeof(typed[0]) - 1)];
                r.peer.push_back(Key(peer, ch));
                hostMicros = askedMicros = chainMicros = 0;
                r.target.push_back(Key(target, ch));
                // Our subclass chain, window procedure and key handling: the chain's time less the
                // EDIT's own inside it, both taken within the same messages.
                r.ours.push_back(std::max(0.0, chainMicros - hostMicros));
                (iswalpha(ch) ? r.oursLetters : r.oursSeparators).push_back(r.ours.back());
                if (!iswalpha(ch)) r.askedSeparators.push_back(askedMicros);
                MSG m{target, WM_KEYDOWN, static_cast<WPARAM>(::VkKeyScanW(ch) & 0xFF), 1, 0, {}};
                const auto t0 = Clock::now();
                TargetGetMsgProc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&m));
                r.hook.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            }
        }
    AnswerSubclassLookupsFromCopies(true);
    auto pct = [](std::vector<double> v, int p) {
        std::sort(v.begin(), v.end());
        return v[v.size() * static_cast<size_t>(p) / 100];
    };
    for (int mode = 0; mode < kModes; ++mode) {
        const TRun& r = runs[mode];
        std::printf("-- %s\n", modeNames[mode]);
        Print("host EDIT alone (peer)", r.peer);
        Print("attached EDIT", r.target);
        Print("our share (attached - EDIT's own)", r.ours);
        Print("  of letters", r.oursLetters);
        Print("  of blanks and commas (completion checks)", r.oursSeparators);
        Print("    of which the EDIT answering us", r.askedSeparators);
        Print("message hook, per key-down", r.hook);
    }
    const double p99 = pct(runs[0].ours, 99), p99Props = pct(runs[1].ours, 99);
    const double p99Sep = pct(runs[0].oursSeparators, 99), p99SepFull = pct(runs[2].oursSeparators, 99);
    const double p99SepAsked = pct(runs[3].oursSeparators, 99), p50SepAsked = pct(runs[3].oursSeparators, 50);
    std::printf(
        "kept lines: blanks and commas p50 %.1f us p99 %.1f us; asked of the EDIT p50 %.1f us p99 %.1f us "
        "(ratio at p99 %.2f); lines built from the whole text %d times\n",
        pct(runs[0].oursSeparators, 50), p99Sep, p50SepAsked, p99SepAsked, p99SepAsked / std::max(0.1, p99Sep),
        stdEc ? stdEc->keptBuilds : -1);
    const TScanCounts counts = ScanCounts();
    std::printf("comment test walks %ld, resumed from kept state %ld, started over %ld\n", counts.walks, counts.resumed,
                counts.restarted);
    std::printf(
        "goal: our share <= 1000 us at p99: %s (p99 %.1f us, blanks and commas %.1f us; asked of the window "
        "%.1f us, ratio %.2f; walking from the start: blanks and commas %.1f us, ratio %.1f; "
        "ratio to the host EDIT at p50: %.3f)\n",
        p99 <= 1000 && p99Sep <= 1000 ? "met" : "missed", p99, p99Sep, p99Props, p99Props / std::max(0.1, p99),
        p99SepFull, p99SepFull / std::max(0.1, p99Sep), pct(runs[0].ours, 50) / std::max(1.0, pct(runs[0].peer, 50)));
    AttachDetachWindow(target);
    return 0;
}
