// The text preview window under Wine: the read-only window's keys and replacement, the
// editable window's modal run with "Save" and "Close", line wrap and its remembered state.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>

#include "Scintilla.h"

#include "exec/results/win/TextPreviewForm.h"
#include "tools/pngshot/PngShot.h"
#include "ui/IniFile.h"
#include "ui/vcl/win/StdCtrls.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text, so a
// failed read shows up as a mismatch in the caller's comparison.
std::wstring Clipboard() {
    std::wstring s;
    if (!::OpenClipboard(nullptr)) return s;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
            // The characters are copied up to the terminating null while the block is still
            // locked, since the pointer may not be used after the unlock.
            s = p;
            ::GlobalUnlock(h);
        }
    }
    ::CloseClipboard();
    return s;
}
void SetClipboard(const std::wstring& s) {
    if (!::OpenClipboard(nullptr)) return;
    ::EmptyClipboard();
    // The clipboard takes only movable memory, and once SetClipboardData succeeds the system owns
    // the block, which is why it is not freed here. The extra character is the terminator:
    // "untouched" needs 10 wide characters, 20 bytes.
    HGLOBAL g = ::GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(wchar_t));
    std::memcpy(::GlobalLock(g), s.c_str(), (s.size() + 1) * sizeof(wchar_t));
    ::GlobalUnlock(g);
    ::SetClipboardData(CF_UNICODETEXT, g);
    ::CloseClipboard();
}

// A key-down sent to the memo while the given modifiers read as held.
void KeyDown(HWND w, WORD vk, bool ctrl, bool shift = false) {
    // A sent WM_KEYDOWN changes no key state by itself, so the modifiers are written into this
    // thread's keyboard state around the message. Starting from the current state leaves the other
    // keys as they are.
    BYTE ks[256] = {};
    ::GetKeyboardState(ks);
    // The high bit, 0x80, marks a key as held.
    ks[VK_CONTROL] = ctrl ? 0x80 : 0;
    ks[VK_SHIFT] = shift ? 0x80 : 0;
    ks[VK_MENU] = 0;
    ::SetKeyboardState(ks);
    ::SendMessageW(w, WM_KEYDOWN, vk, 1);
    // Both modifiers are released again, or later messages in the same thread would still see them
    // held.
    ks[VK_CONTROL] = ks[VK_SHIFT] = 0;
    ::SetKeyboardState(ks);
}

class TextPreviewWin : public testing::Test {
protected:
    // The process id keeps test processes running at the same time from sharing one file.
    fs::path ini = fs::temp_directory_path() / ("qv_textprv_" + std::to_string(::GetCurrentProcessId()) + ".ini");
    void SetUp() override {
        // A leftover file could carry a remembered wrap state into a test that expects the
        // defaults.
        fs::remove(ini);
        SetFormsIniFileName(ini.wstring());
    }
    void TearDown() override {
        // The window goes first and its queued messages are drained while the ini path is still
        // set; deleting the file last also removes anything written on the way.
        FreeTextPreview();
        PumpQueued();
        SetFormsIniFileName(L"");
        fs::remove(ini);
    }
    // Runs steps inside the modal loop of an editable preview, one per timer tick.
    static std::vector<std::function<void(TfmTextPrv&)>>& Steps() {
        // Kept static because a timer callback receives no user pointer; RunEditable fills the
        // list and Tick empties it.
        static std::vector<std::function<void(TfmTextPrv&)>> s;
        return s;
    }
    // Ticks that arrive before the modal window is open return without using up a step, so the
    // first step waits for the window.
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
        TfmTextPrv* f = OpenTextPreview();
        if (!f || !f->Modal()) return;
        if (Steps().empty()) {
            ::KillTimer(nullptr, id);
            return;
        }
        // The step is copied and taken off the list before it runs. A step may pump messages or
        // end the modal loop, and a nested tick would otherwise run it a second time.
        auto step = Steps().front();
        Steps().erase(Steps().begin());
        step(*f);
    }
    bool RunEditable(std::wstring& text, std::vector<std::function<void(TfmTextPrv&)>> steps) {
        Steps() = std::move(steps);
        // The timer has to start before ShowTextPreview, which returns only when the modal window
        // closes. Without a window the passed id is ignored, so the returned one is needed to stop
        // the timer.
        const UINT_PTR t = ::SetTimer(nullptr, 0, 50, Tick);
        const bool r = ShowTextPreview(L"Standard Input (copy t from stdin)", text, true);
        ::KillTimer(nullptr, t);
        EXPECT_TRUE(Steps().empty()) << "the window closed before every step ran";
        return r;
    }
};

TEST_F(TextPreviewWin, TheReadOnlyWindowCopiesAndSelectsWithCtrlAloneAndIsReplacedByTheNext) {
    std::wstring text = L"first line\r\nsecond line of the cell";
    ASSERT_TRUE(ShowTextPreview(L"Cell value", text, false));
    TfmTextPrv* f = OpenTextPreview();
    ASSERT_NE(f, nullptr);
    PumpUntil([&] { return ::IsWindowVisible(f->Handle()) != 0; });
    EXPECT_TRUE(PumpUntil([&] { return ::GetFocus() == f->Memo; }, 2000)) << "the memo does not have the focus";
    EXPECT_EQ(f->MemoText(), text);
    EXPECT_EQ(f->Caption(), L"Cell value");
    EXPECT_NE(::SendMessageW(f->Memo, SCI_GETREADONLY, 0, 0), 0);
    EXPECT_FALSE(f->btnSave->Visible());
    EXPECT_EQ(::SendMessageW(f->Memo, SCI_GETMARGINWIDTHN, 0, 0), 0) << "no gutter";

    ::SendMessageW(f->Memo, EM_SETSEL, 0, 5);
    // The marker text tells "nothing was copied" apart from a copy, which would leave "first".
    SetClipboard(L"untouched");
    KeyDown(f->Memo, 'C', true, true); // Ctrl+Shift+C is not the copy key
    EXPECT_EQ(Clipboard(), L"untouched");
    KeyDown(f->Memo, 'C', true);
    EXPECT_EQ(Clipboard(), L"first");
    // Ctrl+C has just left "first" there, so without a reset the Ctrl+Insert check would pass even
    // if that key did nothing.
    SetClipboard(L"untouched");
    KeyDown(f->Memo, VK_INSERT, true);
    EXPECT_EQ(Clipboard(), L"first");
    KeyDown(f->Memo, 'A', true);
    DWORD b = 0, e = 0;
    ::SendMessageW(f->Memo, EM_GETSEL, WPARAM(&b), LPARAM(&e));
    EXPECT_EQ(b, 0u);
    // The line break counts as two characters: 10 + 2 + 23 = 35.
    EXPECT_EQ(e, DWORD(text.size()));

    // A second preview replaces the open one.
    const HWND first = f->Handle();
    std::wstring other = L"another";
    ASSERT_TRUE(ShowTextPreview(L"", other, false));
    // From here on f belongs to the replaced window, so the checks ask OpenTextPreview again.
    EXPECT_FALSE(::IsWindow(first));
    ASSERT_NE(OpenTextPreview(), nullptr);
    // An empty caption falls back to "Text".
    EXPECT_EQ(OpenTextPreview()->Caption(), L"Text");
    EXPECT_EQ(OpenTextPreview()->MemoText(), L"another");

    // Escape closes and frees it.
    KeyDown(OpenTextPreview()->Memo, VK_ESCAPE, false);
    EXPECT_TRUE(PumpUntil([] { return OpenTextPreview() == nullptr; }, 3000));
}

TEST_F(TextPreviewWin, TheEditableWindowHandsBackTheSavedTextOnlyAfterAChange) {
    std::wstring text = L"1\tone";
    // Each flag starts at the opposite of what is expected below, so a step that never ran fails
    // the test.
    bool saveBefore = true, saveAfter = false, visible = false, refused = false, focused = false;
    const bool saved =
        RunEditable(text, {
                              [&](TfmTextPrv& f) { focused = ::GetFocus() == f.Memo; },
                              [&](TfmTextPrv& f) {
                                  visible = f.btnSave->Visible();
                                  saveBefore = f.btnSave->Enabled();
                                  ::SendMessageW(f.Memo, SCI_DOCUMENTEND, 0, 0);
                                  ::SendMessageW(f.Memo, EM_REPLACESEL, 0, LPARAM(L"\r\n2\ttwo"));
                              },
                              [&](TfmTextPrv& f) {
                                  saveAfter = f.btnSave->Enabled();
                                  // Another preview while this one waits for its user is refused, never pulled away.
                                  std::wstring other = L"other";
                                  // The call comes first, so the second half checks that the modal
                                  // window is still the open one after the refusal.
                                  refused = !ShowTextPreview(L"Other", other, false) && OpenTextPreview() == &f;
                                  f.btnSave->Click();
                              },
                          });
    EXPECT_TRUE(refused) << "a preview opened over the running modal one";
    EXPECT_TRUE(focused) << "typing would not reach the memo";
    EXPECT_TRUE(visible);
    EXPECT_FALSE(saveBefore) << "Save is enabled before any change";
    EXPECT_TRUE(saveAfter) << "a change does not enable Save";
    EXPECT_TRUE(saved);
    // The caret was moved to the end before the insertion, so the new row follows the old text.
    EXPECT_EQ(text, L"1\tone\r\n2\ttwo");
    EXPECT_EQ(OpenTextPreview(), nullptr) << "the modal window is freed";
}

TEST_F(TextPreviewWin, CloseOrEscapeLeavesTheTextAsItWas) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Close");
        std::wstring text = L"kept";
        const bool saved =
            RunEditable(text, {
                                  [](TfmTextPrv& f) { ::SendMessageW(f.Memo, EM_REPLACESEL, 0, LPARAM(L"typed ")); },
                                  [&](TfmTextPrv& f) {
                                      // The step before has already typed into the memo, so this
                                      // covers discarding an edit and not just closing an
                                      // unchanged window.
                                      if (escape)
                                          KeyDown(f.Memo, VK_ESCAPE, false);
                                      else
                                          f.btnClose->Click();
                                  },
                              });
        EXPECT_FALSE(saved);
        EXPECT_EQ(text, L"kept");
        EXPECT_EQ(OpenTextPreview(), nullptr);
    }
}

TEST_F(TextPreviewWin, LineWrapShowsOnlyTheVerticalBarAndIsRememberedForTheNextWindow) {
    // One unbroken line of 600 characters, with no space to wrap at.
    std::wstring text(600, L'x');
    ASSERT_TRUE(ShowTextPreview(L"Wide", text, false));
    TfmTextPrv* f = OpenTextPreview();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->chbLW->Checked()) << "wrap is on by default";
    EXPECT_EQ(::SendMessageW(f->Memo, SCI_GETWRAPMODE, 0, 0), SC_WRAP_WORD);
    EXPECT_EQ(::SendMessageW(f->Memo, SCI_GETHSCROLLBAR, 0, 0), 0);
    f->chbLW->Click();
    EXPECT_FALSE(f->chbLW->Checked());
    EXPECT_EQ(::SendMessageW(f->Memo, SCI_GETWRAPMODE, 0, 0), SC_WRAP_NONE);
    EXPECT_NE(::SendMessageW(f->Memo, SCI_GETHSCROLLBAR, 0, 0), 0);
    EXPECT_NE(::SendMessageW(f->Memo, SCI_GETVSCROLLBAR, 0, 0), 0);
    f->btnClose->Click();
    ASSERT_TRUE(PumpUntil([] { return OpenTextPreview() == nullptr; }, 3000));
    {
        // The default passed is true, so only a stored false satisfies the check; a missing key
        // fails it. The block closes the file object before the next window opens.
        TIniFile file(ini.wstring());
        EXPECT_FALSE(file.ReadBool(L"TfmTextPrv", L"WordWrap", true));
    }
    ASSERT_TRUE(ShowTextPreview(L"Again", text, false));
    ASSERT_NE(OpenTextPreview(), nullptr);
    PumpUntil([] { return ::IsWindowVisible(OpenTextPreview()->Handle()) != 0; });
    EXPECT_FALSE(OpenTextPreview()->chbLW->Checked()) << "the check box follows the remembered state";
    // The editor's mode is checked besides the box, since a restored check mark alone would not
    // prove that wrapping is off.
    EXPECT_EQ(::SendMessageW(OpenTextPreview()->Memo, SCI_GETWRAPMODE, 0, 0), SC_WRAP_NONE);
}

} // namespace

} // namespace qv
