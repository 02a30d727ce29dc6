// The comment test of an attached editor resumes from the state it kept while the editor's
// changes reach the adapter: an EDIT's and a rich edit's through the target's window procedure
// (an EDIT's lines kept beside it), our memo's through the change records it sends. A comment opened or closed far
// above the caret is seen exactly as a walk from the text's start sees it.
#include <gtest/gtest.h>
#include <windows.h>
#include <richedit.h>

#include <filesystem>
#include <string>

#include "assist/CommentScan.h"
#include "assist/EditUnit.h"
#include "edit/win/StandardEC.h"
#include "attach/tests/win/TestOptions.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/win/Win32Seams.h"
#include "tools/pngshot/PngShot.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

struct TCase {
    const wchar_t* cls;
    TEditCode code;
};

class KeptCommentState : public testing::TestWithParam<TCase> {
protected:
    fs::path dir = fs::temp_directory_path() / "qv_kept_comment";
    HWND main = nullptr, edit = nullptr;
    TTargetManager* t = nullptr;

    void SetUp() override {
        InstallWin32Seams();
        ASSERT_TRUE(RegisterSynMemoClasses());
        ASSERT_TRUE(::LoadLibraryW(L"riched20.dll"));
        fs::create_directories(dir);
        {
            TPrefsRoot root(FactoryFile().wstring());
            ASSERT_TRUE(root.Load());
            auto* p = static_cast<TTargetPref*>(root.targets->AddKid());
            p->FCaption = kTestTarget;
            p->exeName = L"attach_tests.exe";
            p->clsName = L"Edit,TqvSyntaxMemo,RichEdit20W";
            p->SetDbType(dbPostgre, false, nullptr);
            p->initRefs.GetRefs(*p);
            root.raw_file = (dir / "Quorvane.qvs").wstring();
            ASSERT_TRUE(root.Save());
        }
        PrefsFileOverride = (dir / "Quorvane.qvs").wstring();
        main = ::CreateWindowExW(0, L"STATIC", L"comment host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 120, 520, 360,
                                 nullptr, nullptr, nullptr, nullptr);
        edit = ::CreateWindowExW(0, GetParam().cls, L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOHSCROLL, 0, 0,
                                 500, 320, main, nullptr, nullptr, nullptr);
        ASSERT_TRUE(edit);
        ::SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
        ::SendMessageW(edit, EM_EXLIMITTEXT, 0, 0x7FFFFFF); // a rich edit's own limit
        std::wstring text;
        for (int i = 0; i < 600; ++i)
            text += L"select o.id, o.total from orders o where o.id = " + std::to_wstring(i) + L";\r\n";
        ::SetWindowTextW(edit, text.c_str());
        t = static_cast<TTargetManager*>(AttachAttachWindow(edit, nullptr, kTestTarget));
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->edit);
        ASSERT_EQ(t->edit->ec->code, GetParam().code);
        PumpQueued();
    }
    void TearDown() override {
        if (edit && ::IsWindow(edit)) AttachDetachWindow(edit);
        if (main) ::DestroyWindow(main);
        delete TargetList;
        TargetList = nullptr;
    }

    int LineStart(int ln) { return int(::SendMessageW(edit, EM_LINEINDEX, WPARAM(ln), 0)); }
    // Typed at a place, through the window procedures as the user's keys go.
    void TypeAt(int pos, const std::wstring& keys) {
        ::SendMessageW(edit, EM_SETSEL, WPARAM(pos), LPARAM(pos));
        for (wchar_t c : keys) ::SendMessageW(edit, WM_CHAR, c, 1);
    }
    // The comment test with the caret at a line's start, of the target's kept state and of a
    // walk from the text's start.
    void ExpectComment(bool want, int ln) {
        SCOPED_TRACE(testing::Message() << "line " << ln);
        const int caret = LineStart(ln);
        ::SendMessageW(edit, EM_SETSEL, WPARAM(caret), LPARAM(caret));
        TEditManager& em = *t->edit;
        em.commState = -1;
        const bool kept = em.InComment(nullptr);
        em.keepScanState = false;
        em.commState = -1;
        const bool walked = em.InComment(nullptr);
        em.keepScanState = true;
        em.commState = -1;
        EXPECT_EQ(walked, want);
        EXPECT_EQ(kept, walked);
    }
};

} // namespace

TEST_P(KeptCommentState, ACommentFarAboveTheCaretIsSeenAfterEdits) {
    ExpectComment(false, 500);
    const TScanCounts before = ScanCounts();
    // A block comment opened on line 3, closed on line 200, then the closing typed over; edits
    // near the caret in between.
    TypeAt(LineStart(3) + 7, L"/*");
    ExpectComment(true, 500);
    TypeAt(LineStart(500), L"x, ");
    ExpectComment(true, 501);
    TypeAt(LineStart(200), L"*/\r");
    ExpectComment(false, 501);
    ExpectComment(false, 201);
    ExpectComment(true, 200);
    const int close = LineStart(200);
    ::SendMessageW(edit, EM_SETSEL, WPARAM(close), LPARAM(close + 2));
    ::SendMessageW(edit, WM_CHAR, L'-', 1);
    ExpectComment(true, 501);
    // The comment closed again, far above, by a host's replacement of a line.
    ::SendMessageW(edit, EM_SETSEL, WPARAM(LineStart(100)), LPARAM(LineStart(101)));
    ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"*/\r\n"));
    ExpectComment(false, 500);
    // And opened again by a change of neither the text's length nor its line count.
    ::SendMessageW(edit, EM_SETSEL, WPARAM(LineStart(100)), LPARAM(LineStart(100) + 2));
    ::SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"x/"));
    ExpectComment(true, 500);
    const TScanCounts after = ScanCounts();
    EXPECT_GE(after.resumed - before.resumed, 5); // the kept state was used, not a walk each time
}

INSTANTIATE_TEST_SUITE_P(Editors, KeptCommentState,
                         testing::Values(TCase{L"EDIT", ecStdEdit}, TCase{L"TqvSyntaxMemo", ecSynMemoQV},
                                         TCase{L"RichEdit20W", ecWordPad}),
                         [](const testing::TestParamInfo<TCase>& i) {
                             return i.param.code == ecStdEdit   ? "Edit"
                                    : i.param.code == ecWordPad ? "RichEdit"
                                                                : "Memo";
                         });

} // namespace qv
