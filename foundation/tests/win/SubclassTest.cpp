#include "foundation/win/Subclass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "foundation/SysSeams.h"
#include "foundation/win/CrashHook.h"

namespace qv {

namespace {

constexpr UINT WM_PROBE = WM_APP + 1;
std::vector<std::string> trace;

LRESULT CALLBACK OwnProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PROBE) {
        trace.push_back("own");
        return 1;
    }
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

// Records its name for each probe and passes the message on.
struct TNamed : TSubclass {
    std::string name;
    TNamed(HWND w, std::string n) : TSubclass(w, false), name(std::move(n)) { SetSubclassed(true); }
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_PROBE) trace.push_back(name);
        return TSubclass::WndProc(msg, wParam, lParam);
    }
};

struct TThrowing : TSubclass {
    using TSubclass::TSubclass;
    int kind = 0;
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_PROBE) {
            if (kind == 1) throw EAbort();
            if (kind == 2) throw std::runtime_error("probe failed");
            if (kind == 3) throw 42;
        }
        return TSubclass::WndProc(msg, wParam, lParam);
    }
};

struct SubclassTest : ::testing::Test {
    HWND wnd = nullptr;
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvSubclassTestWnd";
        ::RegisterClassW(&wc);
        wnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                nullptr);
        ASSERT_NE(wnd, nullptr);
        trace.clear();
    }
    void TearDown() override { ::DestroyWindow(wnd); }
    std::vector<std::string> Probe() {
        trace.clear();
        ::SendMessageW(wnd, WM_PROBE, 0, 0);
        return trace;
    }
    WNDPROC Current() const { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC)); }
};

using TTrace = std::vector<std::string>;

TEST_F(SubclassTest, ChainsUnlinkInAnyOrderAndRestoreTheWindowsOwnProcedure) {
    std::vector<int> order = {0, 1, 2};
    do {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        std::vector<std::unique_ptr<TNamed>> subs;
        for (const char* n : {"A", "B", "C"}) subs.push_back(std::make_unique<TNamed>(wnd, n));
        EXPECT_EQ(Probe(), (TTrace{"C", "B", "A", "own"})) << "the last subclass sees a message first";
        EXPECT_EQ(GetSubclass(wnd), subs[2].get());
        EXPECT_EQ(Current(), &SubclassWndProc);
        TTrace alive = {"C", "B", "A"};
        for (int i : order) {
            subs[i].reset();
            alive.erase(std::find(alive.begin(), alive.end(), std::string(1, char('A' + i))));
            TTrace expected = alive;
            expected.push_back("own");
            EXPECT_EQ(Probe(), expected);
            for (auto& s : subs)
                if (s) {
                    EXPECT_EQ(s->WndProcReal(), &OwnProc);
                }
            if (!alive.empty()) {
                EXPECT_EQ(GetSubclass(wnd)->WndProc(WM_NULL, 0, 0), 0);
                EXPECT_EQ(static_cast<TNamed*>(GetSubclass(wnd))->name, alive.front());
                EXPECT_EQ(Current(), &SubclassWndProc);
            }
        }
        EXPECT_EQ(Current(), &OwnProc);
        EXPECT_FALSE(IsSubclassed(wnd));
        EXPECT_EQ(::GetPropW(wnd, (L"Subclass.Last" + SubclassSuffix()).c_str()), nullptr);
    } while (std::next_permutation(order.begin(), order.end()));
}

// Modules loaded in one second (the tabbed editor and the engine it loads at once) must not
// share property names: each would take the other's chain for its own.
TEST_F(SubclassTest, ModulesLoadedInOneSecondClaimDifferentSuffixes) {
    const std::wstring& own = SubclassSuffix();
    const unsigned day = unsigned(std::stoul(own.substr(1, 2)));
    const unsigned h = unsigned(std::stoul(own.substr(4, 2))), m = unsigned(std::stoul(own.substr(6, 2))),
                   sec = unsigned(std::stoul(own.substr(8, 2)));
    // A second module loaded in this module's second takes the next one; a third the one after.
    const std::wstring second = ClaimSubclassSuffix(day, h * 3600 + m * 60 + sec);
    const std::wstring third = ClaimSubclassSuffix(day, h * 3600 + m * 60 + sec);
    EXPECT_NE(second, own);
    EXPECT_NE(third, own);
    EXPECT_NE(third, second);
    for (const std::wstring* s : {&second, &third}) {
        ASSERT_EQ(s->size(), 10u);
        EXPECT_EQ(s->substr(0, 4), own.substr(0, 4)) << "the same day";
    }
    // The seconds wrap at midnight and keep the format.
    EXPECT_EQ(ClaimSubclassSuffix(7, 24 * 3600 - 1).substr(0, 4), L" 07 ");
    EXPECT_EQ(ClaimSubclassSuffix(7, 24 * 3600 - 1), L" 07 000000");
}

TEST_F(SubclassTest, PropertiesCarryTheLoadTimeSuffixAndNamedRegistrationsAreSeparate) {
    const std::wstring& sfx = SubclassSuffix();
    ASSERT_EQ(sfx.size(), 10u);
    EXPECT_EQ(sfx[0], L' ');
    EXPECT_EQ(sfx[3], L' ');
    for (std::size_t i : {1u, 2u, 4u, 5u, 6u, 7u, 8u, 9u}) EXPECT_TRUE(iswdigit(sfx[i])) << i;

    TNamed a(wnd, "A");
    TNamed b(wnd, "B");
    a.AddSubclass(L"Subclass.Pan");
    EXPECT_EQ(::GetPropW(wnd, (L"Subclass.Last" + sfx).c_str()), &b);
    EXPECT_EQ(::GetPropW(wnd, L"Subclass.Last"), nullptr);
    EXPECT_EQ(GetSubclass(wnd, L"Subclass.Pan"), &a);
    EXPECT_EQ(GetSubclass(wnd), &b);
    EXPECT_EQ(GetSubclass(wnd, L"Subclass.Form"), nullptr);
    int data = 0;
    b.AddSubclass(L"Subclass.Form", &data);
    EXPECT_EQ(static_cast<void*>(GetSubclass(wnd, L"Subclass.Form")), &data);
    a.DelSubclass(L"Subclass.Pan");
    EXPECT_FALSE(IsSubclassed(wnd, L"Subclass.Pan"));
    b.DelSubclass(L"Subclass.Form");

    b.SetSubclassed(true); // already on: nothing changes
    EXPECT_EQ(b.subPrev, &a);
    EXPECT_EQ(Probe(), (TTrace{"B", "A", "own"}));
    EXPECT_EQ(GetSubclass(nullptr), nullptr);
}

TEST_F(SubclassTest, ExceptionsNeverLeaveTheWindowProcedureUnlessAsked) {
    TLogCapture log;
    SysSeams().bugReportHeader = GetBugReportHeader;
    TThrowing sub(wnd);
    struct Case {
        int kind;
        std::size_t entries;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}}) {
        SCOPED_TRACE(c.kind);
        sub.kind = c.kind;
        EXPECT_EQ(::SendMessageW(wnd, WM_PROBE, static_cast<WPARAM>(-1), 7), 0);
        EXPECT_EQ(log.Entries().size(), c.entries);
    }
    ASSERT_EQ(log.Entries().size(), 2u);
    const std::string title = "Error: Exception: SubclassWndProc(" + std::to_string(WM_PROBE) + ",-1,7)\r\n";
    const std::string e = log.Entries()[0];
    EXPECT_EQ(e.rfind(title + "probe failed\r\n", 0), 0u) << e;
    EXPECT_NE(e.find("std::runtime_error"), std::string::npos) << "the crash report follows";
    EXPECT_EQ(log.Entries()[1].rfind(title + "unknown exception", 0), 0u)
        << "an exception of no std type is logged too";
    EXPECT_TRUE(log.Boxes().empty());

    sub.excPass = true;
    sub.kind = 2;
    EXPECT_THROW(SubclassWndProc(wnd, WM_PROBE, 0, 0), std::runtime_error);
    sub.kind = 1;
    EXPECT_EQ(SubclassWndProc(wnd, WM_PROBE, 0, 0), 0) << "the silent abort is never passed on";
    EXPECT_EQ(log.Entries().size(), 2u);
}

LONG_PTR foreignPrev = 0;
LRESULT CALLBACK ForeignProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PROBE) trace.push_back("foreign");
    return ::CallWindowProcW(reinterpret_cast<WNDPROC>(foreignPrev), wnd, msg, wParam, lParam);
}

TEST_F(SubclassTest, ForeignSubclassAboveOursKeepsWorkingWhenOurLastObjectLeaves) {
    auto a = std::make_unique<TNamed>(wnd, "A");
    foreignPrev = ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc));
    ASSERT_EQ(reinterpret_cast<WNDPROC>(foreignPrev), &SubclassWndProc);
    EXPECT_EQ(Probe(), (TTrace{"foreign", "A", "own"}));

    a.reset();
    EXPECT_EQ(Current(), &ForeignProc) << "the foreign subclass was not cut out";
    EXPECT_EQ(Probe(), (TTrace{"foreign", "own"}));

    // A new object joins below the foreign one; leaving again keeps the pass-through.
    auto b = std::make_unique<TNamed>(wnd, "B");
    EXPECT_EQ(Probe(), (TTrace{"foreign", "B", "own"}));
    EXPECT_EQ(b->WndProcReal(), &OwnProc);
    b.reset();
    EXPECT_EQ(Probe(), (TTrace{"foreign", "own"}));

    // The foreign subclass leaves the way it came, then ours comes and goes as usual.
    ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, foreignPrev);
    EXPECT_EQ(Probe(), (TTrace{"own"}));
    auto c = std::make_unique<TNamed>(wnd, "C");
    EXPECT_EQ(Probe(), (TTrace{"C", "own"}));
    c.reset();
    EXPECT_EQ(Current(), &OwnProc);
    EXPECT_EQ(Probe(), (TTrace{"own"}));
}

TEST_F(SubclassTest, ASecondObjectJoinsBelowAForeignSubclassWithoutCuttingItOut) {
    auto a = std::make_unique<TNamed>(wnd, "A");
    foreignPrev = ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc));
    auto b = std::make_unique<TNamed>(wnd, "B");
    EXPECT_EQ(Current(), &ForeignProc);
    EXPECT_EQ(Probe(), (TTrace{"foreign", "B", "A", "own"}));
    b.reset();
    EXPECT_EQ(Probe(), (TTrace{"foreign", "A", "own"}));
    a.reset();
    EXPECT_EQ(Probe(), (TTrace{"foreign", "own"}));
    ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, foreignPrev);
    EXPECT_EQ(Probe(), (TTrace{"own"}));
}

// A host that subclasses its editor after we attached: the object made newest again sees every
// message before the host's procedure, once, and the window's chain unwinds in any order.
namespace {
LONG_PTR laterPrev = 0;
LRESULT CALLBACK LaterProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PROBE) trace.push_back("later");
    return ::CallWindowProcW(reinterpret_cast<WNDPROC>(laterPrev), wnd, msg, wParam, lParam);
}
} // namespace

TEST_F(SubclassTest, MakeNewestPutsTheChainAboveAProcedureSetAfterOurs) {
    auto a = std::make_unique<TNamed>(wnd, "A");
    auto b = std::make_unique<TNamed>(wnd, "B");
    foreignPrev = ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc));
    ASSERT_EQ(Probe(), (TTrace{"foreign", "B", "A", "own"}));

    ASSERT_TRUE(a->MakeNewest());
    EXPECT_EQ(Current(), &SubclassTopWndProc);
    EXPECT_EQ(Probe(), (TTrace{"A", "B", "foreign", "own"})) << "once each, ours first";
    EXPECT_EQ(GetSubclass(wnd), a.get());
    EXPECT_TRUE(a->MakeNewest()) << "already the newest";
    EXPECT_EQ(Probe(), (TTrace{"A", "B", "foreign", "own"}));

    // A new object joins the chain on top; the chain's first object leaving hands the foreign
    // procedure on.
    auto c = std::make_unique<TNamed>(wnd, "C");
    EXPECT_EQ(Probe(), (TTrace{"C", "A", "B", "foreign", "own"}));
    b.reset();
    EXPECT_EQ(Probe(), (TTrace{"C", "A", "foreign", "own"}));

    // The last object leaving gives the window the foreign procedure back, which still reaches
    // the window's own one through ours.
    a.reset();
    c.reset();
    EXPECT_EQ(Current(), &ForeignProc);
    EXPECT_EQ(Probe(), (TTrace{"foreign", "own"}));
    auto d = std::make_unique<TNamed>(wnd, "D");
    EXPECT_EQ(Probe(), (TTrace{"foreign", "D", "own"})) << "a new object joins below the foreign one";
    d.reset();
    ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, foreignPrev);
    EXPECT_EQ(Probe(), (TTrace{"own"}));
    EXPECT_FALSE(IsSubclassed(wnd));
}

TEST_F(SubclassTest, AProcedureAboveTheMovedChainKeepsWorkingThroughEveryChange) {
    auto a = std::make_unique<TNamed>(wnd, "A");
    foreignPrev = ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc));
    ASSERT_TRUE(a->MakeNewest());
    laterPrev = ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterProc));
    EXPECT_EQ(Probe(), (TTrace{"later", "A", "foreign", "own"}));
    EXPECT_FALSE(a->MakeNewest()) << "one move per window";
    EXPECT_EQ(Probe(), (TTrace{"later", "A", "foreign", "own"}));

    a.reset();
    EXPECT_EQ(Current(), &LaterProc) << "neither later procedure was cut out";
    EXPECT_EQ(Probe(), (TTrace{"later", "foreign", "own"}));
    auto b = std::make_unique<TNamed>(wnd, "B");
    EXPECT_EQ(Probe(), (TTrace{"later", "B", "foreign", "own"})) << "joins where the chain was";
    FinalizeSubclasses();
    EXPECT_FALSE(b->Subclassed());
    EXPECT_EQ(Probe(), (TTrace{"later", "foreign", "own"}));
    b.reset();
    EXPECT_EQ(Probe(), (TTrace{"later", "foreign", "own"}));
    ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, laterPrev);
    ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, foreignPrev);
    EXPECT_EQ(Probe(), (TTrace{"own"}));
}

TEST_F(SubclassTest, FinalizationGivesWindowsTheirOwnProcedureBackAndCutsObjectsLoose) {
    auto a = std::make_unique<TNamed>(wnd, "A");
    auto b = std::make_unique<TNamed>(wnd, "B");
    FinalizeSubclasses();
    EXPECT_EQ(Current(), &OwnProc);
    EXPECT_FALSE(IsSubclassed(wnd));
    EXPECT_FALSE(a->Subclassed());
    EXPECT_EQ(Probe(), (TTrace{"own"}));
    a.reset();
    b.reset();
    EXPECT_EQ(Current(), &OwnProc);
    TNamed again(wnd, "again");
    EXPECT_EQ(Probe(), (TTrace{"again", "own"}));
}

TEST_F(SubclassTest, SubProcHandsMessagesToAFunctionThatMayConsumeThem) {
    int seen = 0;
    TSubProc sp(wnd, [&](TSubclass* sub, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg != WM_PROBE) return sub->TSubclass::WndProc(msg, wParam, lParam);
        ++seen;
        if (wParam == 1) return 55; // consumed
        return sub->TSubclass::WndProc(msg, wParam, lParam);
    });
    EXPECT_EQ(::SendMessageW(wnd, WM_PROBE, 1, 0), 55);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(::SendMessageW(wnd, WM_PROBE, 0, 0), 1);
    EXPECT_EQ(trace, (TTrace{"own"}));
    EXPECT_EQ(seen, 2);
}

// The unit answers property lookups of the windows that carry its procedure from its own copy;
// whatever order objects, named registrations, foreign subclasses and window deaths come in, the
// answer is the window's own property and every message still runs the chain newest first.
namespace {
std::map<HWND, LONG_PTR> foreignPrevOf;
LRESULT CALLBACK StackedForeignProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PROBE) trace.push_back("foreign");
    return ::CallWindowProcW(reinterpret_cast<WNDPROC>(foreignPrevOf[wnd]), wnd, msg, wParam, lParam);
}
} // namespace

TEST_F(SubclassTest, LookupsAnswerWhatTheWindowHoldsThroughAnyOrderOfChanges) {
    const std::wstring names[] = {L"", L"QV.Target", L"Subclass.Pan"};
    auto full = [](const std::wstring& n) {
        return (n.empty() ? std::wstring(L"Subclass.Last") : n) + SubclassSuffix();
    };
    auto makeWindow = [] {
        return ::CreateWindowExW(0, L"QvSubclassTestWnd", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    };
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rnd(seed);
        HWND w[3] = {makeWindow(), makeWindow(), makeWindow()};
        bool foreignSeen[3] = {};
        struct TObj {
            std::unique_ptr<TNamed> sub;
            int win;
        };
        std::vector<TObj> objs;
        int made = 0;
        for (int step = 0; step < 300; ++step) {
            const int k = static_cast<int>(rnd() % 3);
            switch (rnd() % 9) {
                case 0:
                case 1:
                    objs.push_back({std::make_unique<TNamed>(w[k], "n" + std::to_string(made++)), k});
                    break;
                case 2:
                case 3:
                    if (!objs.empty()) objs.erase(objs.begin() + static_cast<long>(rnd() % objs.size()));
                    break;
                case 4:
                    if (!objs.empty()) objs[rnd() % objs.size()].sub->AddSubclass(names[1 + rnd() % 2]);
                    break;
                case 5:
                    if (!objs.empty()) objs[rnd() % objs.size()].sub->DelSubclass(names[1 + rnd() % 2]);
                    break;
                case 6:
                    // One foreign subclass per window comes on top, and leaves the way it came
                    // while it is on top.
                    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(w[k], GWLP_WNDPROC)) == &StackedForeignProc) {
                        ::SetWindowLongPtrW(w[k], GWLP_WNDPROC, foreignPrevOf[w[k]]);
                    } else if (!foreignSeen[k]) {
                        foreignPrevOf[w[k]] =
                            ::SetWindowLongPtrW(w[k], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StackedForeignProc));
                        foreignSeen[k] = true;
                    }
                    break;
                case 7:
                    if (rnd() % 4 == 0) {
                        // The window dies under its objects; they stay alive until freed.
                        ::DestroyWindow(w[k]);
                        for (TObj& o : objs)
                            if (o.win == k) o.win = -1;
                        w[k] = makeWindow();
                        foreignSeen[k] = false;
                    }
                    break;
                case 8:
                    // An object made the newest again, above the foreign subclass when there is one.
                    if (!objs.empty()) {
                        const size_t i = rnd() % objs.size();
                        if (objs[i].win >= 0) {
                            objs[i].sub->MakeNewest();
                            std::rotate(objs.begin() + static_cast<long>(i), objs.begin() + static_cast<long>(i) + 1,
                                        objs.end());
                        }
                    }
                    break;
            }
            for (int i = 0; i < 3; ++i)
                for (const std::wstring& n : names)
                    ASSERT_EQ(static_cast<void*>(GetSubclass(w[i], n)), ::GetPropW(w[i], full(n).c_str()))
                        << "step " << step << " window " << i << " name '" << std::string(n.begin(), n.end()) << "'";
            if (!foreignSeen[k]) {
                TTrace expected;
                for (auto it = objs.rbegin(); it != objs.rend(); ++it)
                    if (it->win == k) expected.push_back(it->sub->name);
                expected.push_back("own");
                trace.clear();
                ::SendMessageW(w[k], WM_PROBE, 0, 0);
                ASSERT_EQ(trace, expected) << "step " << step;
            }
        }
        objs.clear();
        for (HWND x : w) ::DestroyWindow(x);
    }
}

TEST_F(SubclassTest, RegistrationsMadeBeforeSubclassingAreFoundAndDeadWindowsAnswerNothing) {
    TNamed* early = new TNamed(wnd, "early");
    early->SetSubclassed(false);
    early->AddSubclass(L"QV.Target");
    early->SetSubclassed(true);
    EXPECT_EQ(GetSubclass(wnd, L"QV.Target"), early) << "copied when the window got our procedure";
    EXPECT_EQ(GetSubclass(wnd), early);

    HWND other = ::CreateWindowExW(0, L"QvSubclassTestWnd", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    auto linked = std::make_unique<TNamed>(other, "linked");
    linked->AddSubclass(L"QV.Target");
    ::DestroyWindow(other);
    EXPECT_EQ(GetSubclass(other), nullptr) << "the properties went with the window";
    EXPECT_EQ(GetSubclass(other, L"QV.Target"), nullptr);
    linked.reset(); // unlinking from a dead window touches nothing
    early->DelSubclass(L"QV.Target");
    EXPECT_EQ(GetSubclass(wnd, L"QV.Target"), nullptr);
    delete early;
    EXPECT_EQ(Current(), &OwnProc);
}

} // namespace

} // namespace qv
