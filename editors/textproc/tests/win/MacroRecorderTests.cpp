// Macros in a syntax memo under Wine: what the user types is recorded, played back as one undo
// step, and the engine's assistance pauses while recording.
#include <gtest/gtest.h>
#include <windows.h>

#include "Scintilla.h"
#include "editors/textproc/win/MacroRecorder.h"
#include "foundation/win/Subclass.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

// Sits in front of the memo's window procedure and notes the argument of each suspend message,
// while everything still reaches the memo.
struct TSuspendSpy final : TSubclass {
    std::vector<WPARAM> seen;
    explicit TSuspendSpy(HWND w) : TSubclass(w) {}
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_APP_SUSPEND_MACRO) seen.push_back(wParam);
        return TSubclass::WndProc(msg, wParam, lParam);
    }
};

std::wstring Text(HWND memo) {
    // Texts here must stay under 256 characters, as GetWindowTextW cuts off the rest. The zeroed
    // buffer yields an empty string if the call fails.
    wchar_t buf[256] = {};
    ::GetWindowTextW(memo, buf, 256);
    return buf;
}

} // namespace

TEST(MacroRecorder, RecordsTypingAndPlaysItBackAsOneUndoStep) {
    ASSERT_TRUE(RegisterSynMemoClasses());
    HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr, nullptr,
                                    ::GetModuleHandleW(nullptr), nullptr);
    HWND memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 400, 200,
                                  parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(memo);
    // The spy has to be in place before Start, or the first of the two expected messages would go
    // past it.
    TSuspendSpy spy(memo);
    TMacroRecorder rec;
    rec.Start(memo);
    EXPECT_TRUE(rec.Recording());
    // The second character lies beyond ASCII. Return follows as a key press, not a character, and
    // gives the line break.
    for (wchar_t c : std::wstring(L"s\x00E4")) ::SendMessageW(memo, WM_CHAR, c, 0);
    ::SendMessageW(memo, WM_KEYDOWN, VK_RETURN, 0);
    ::SendMessageW(memo, WM_CHAR, L'x', 0);
    rec.Stop();
    EXPECT_EQ(spy.seen, (std::vector<WPARAM>{1, 0})) << "assistance paused while recording";
    EXPECT_EQ(Text(memo), L"s\x00E4\r\nx");
    // Four inputs went in. The lower bound of three leaves room for neighbouring characters joined
    // into one step: "s" with the umlaut, Return, "x".
    ASSERT_GE(rec.Last().steps.size(), 3u);

    ::SetWindowTextW(memo, L"-- ");
    ::SendMessageW(memo, SCI_EMPTYUNDOBUFFER, 0, 0);
    ::SendMessageW(memo, SCI_DOCUMENTEND, 0, 0);
    // The undo buffer was emptied after "-- " was set, so the playback is all that an undo can
    // take back. The caret at the end makes the playback append.
    EXPECT_TRUE(PlayMacro(memo, rec.Last()));
    EXPECT_EQ(Text(memo), L"-- s\x00E4\r\nx");
    ::SendMessageW(memo, SCI_UNDO, 0, 0);
    EXPECT_EQ(Text(memo), L"-- ");

    // Cancel forgets the recording; the last macro stays.
    const TMacro last = rec.Last();
    rec.Start(memo);
    ::SendMessageW(memo, WM_CHAR, L'z', 0);
    rec.Cancel();
    EXPECT_EQ(rec.Last(), last);
    ::SendMessageW(memo, SCI_SETREADONLY, 1, 0);
    // Playback into a read-only memo is refused and reported by the result.
    EXPECT_FALSE(PlayMacro(memo, last));
    ::DestroyWindow(parent);
}

} // namespace qv

#include "editors/textproc/win/IncSearch.h"

namespace qv {

// A memo closed while a recording or an incremental search runs in it ends them; nothing is
// touched through its handle afterwards.
TEST(MacroRecorder, AMemoClosedWhileRecordingOrSearchingEndsThem) {
    ASSERT_TRUE(RegisterSynMemoClasses());
    // Returns the memo and hands its parent out through the reference. Destroying the parent
    // destroys the memo with it.
    auto make = [](HWND& parent) {
        parent = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 100, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        return ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 300, 100, parent,
                                 nullptr, ::GetModuleHandleW(nullptr), nullptr);
    };
    HWND parent = nullptr;
    HWND memo = make(parent);
    TMacroRecorder rec;
    rec.Start(memo);
    ::SendMessageW(memo, WM_CHAR, L'a', 0);
    ::DestroyWindow(parent);
    // Stop comes after the window is gone and has to cope with a dead handle.
    rec.Stop();
    EXPECT_FALSE(rec.Recording());

    memo = make(parent);
    std::vector<bool> running;
    {
        // The third argument tells whether the search runs. The lambda writes to running, which is
        // therefore declared outside the block and outlives the search.
        TIncrementalSearch search(memo, [&](const std::wstring&, bool, bool r) { running.push_back(r); });
        ::DestroyWindow(parent);
        EXPECT_FALSE(search.Running());
    }
    // One call at the start and one when the memo goes. The search's destructor, which has run by
    // now, adds no third.
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
}

} // namespace qv
