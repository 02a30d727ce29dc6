// The text compare windows as the user sees them: the modal Original / Modified review, the
// "File Differences" window of the tasks, both empty texts, and the compare that features
// reach through the module floor. Each leaves its picture.
#include <gtest/gtest.h>

#include <windows.h>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/UserFile.h"
#include "foundation/tests/SeamsGuard.h"
#include "module/TextCompare.h"
#include "scs/ScsUi.h"
#include "scs/win/FileDiffForm.h"
#include "ui/win/RichMenuWin.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

const std::wstring kOrg = L"select a,\r\n       b\r\n  from t\r\n where x = 1\r\n";
const std::wstring kNew = L"select a,\r\n       b\r\n  from dbo.t\r\n where x = 1\r\n order by a\r\n";

HWND TextDiffWnd() {
    TfmTextDiff* f = OpenTextDiff();
    return f ? f->Handle() : HWND(nullptr);
}

// The colour painted at the middle of a row's text area, right of its text.
COLORREF RowTint(TDiffMemo* memo, int row) {
    RECT r{};
    ::GetClientRect(memo->Handle(), &r);
    return TPrintedClient(memo->Handle()).Pixel(r.right - 20, row * TfmFileDiffBase::lineH + 7);
}

std::wstring TempFile(const wchar_t* name, const std::wstring& text) {
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    const std::wstring path = std::wstring(tmp) + name;
    EXPECT_EQ(WriteUserText(path, text), L"");
    return path;
}

} // namespace

TEST(FileDiffWin, TheReviewShowsBothTextsAlignedAndAnswersOk) {
    bool accepted = false;
    std::wstring status;
    COLORREF modified = 0, added = 0, filler = 0, same = 0;
    std::size_t rows = 0;
    bool prevEnabled = true, nextEnabled = false;
    const int shot = ModalShot(
        L"scs_text_diff.png", TextDiffWnd,
        [&](HWND) {
            TfmTextDiff* f = OpenTextDiff();
            status = f->StatusText();
            rows = f->diff.rows.size();
            same = RowTint(f->memoRight, 0);
            modified = RowTint(f->memoRight, 2);
            added = RowTint(f->memoRight, 4);
            filler = RowTint(f->memoLeft, 4);
            prevEnabled = ::IsWindowEnabled(f->btnPrev->Handle());
            nextEnabled = ::IsWindowEnabled(f->btnNext->Handle());
        },
        [](HWND) { ::PostMessageW(OpenTextDiff()->btnOk->Handle(), BM_CLICK, 0, 0); },
        [&] { accepted = ShowTextDiff(kNew, kOrg); });
    EXPECT_EQ(shot, 0);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(status.substr(0, 20), L" 2 differences found");
    EXPECT_EQ(rows, 5u);
    EXPECT_EQ(same, RGB(255, 255, 255));
    EXPECT_EQ(modified, RGB(228, 255, 228));
    EXPECT_EQ(added, RGB(228, 232, 255));
    EXPECT_EQ(filler, RGB(255, 255, 255)); // a filler row is not tinted
    EXPECT_FALSE(prevEnabled);
    EXPECT_TRUE(nextEnabled);
    EXPECT_EQ(OpenTextDiff(), nullptr);
}

TEST(FileDiffWin, CancelKeepsTheTextAndFeaturesReachTheCompare) {
    ITextCompare* compare = TextCompare();
    ASSERT_NE(compare, nullptr); // installed with the source-control windows
    bool accepted = true;
    const int shot = ModalShot(
        L"scs_text_diff_cancel.png", TextDiffWnd, nullptr,
        [](HWND) { ::PostMessageW(OpenTextDiff()->btnCancel->Handle(), BM_CLICK, 0, 0); },
        [&] { accepted = compare->ShowTextDiff(kNew, kOrg); });
    EXPECT_EQ(shot, 0);
    EXPECT_FALSE(accepted);
}

TEST(FileDiffWin, NextAndPreviousStepThroughTheChanges) {
    int afterNext = -1, afterPrev = -1, top = -1;
    std::wstring org, neu;
    for (int i = 1; i <= 200; ++i) {
        org += L"line " + std::to_wstring(i) + L"\r\n";
        neu += (i == 150 ? L"line 150 changed" : L"line " + std::to_wstring(i)) + L"\r\n";
    }
    neu = L"first\r\n" + neu;
    const int shot = ModalShot(
        L"scs_text_diff_steps.png", TextDiffWnd,
        [&](HWND) {
            TfmTextDiff* f = OpenTextDiff();
            ::SendMessageW(f->btnNext->Handle(), BM_CLICK, 0, 0);
            afterNext = f->curDiff;
            top = f->memoRight->TopRow();
            ::SendMessageW(f->btnPrev->Handle(), BM_CLICK, 0, 0);
            afterPrev = f->curDiff;
            ::SendMessageW(f->btnNext->Handle(), BM_CLICK, 0, 0);
        },
        [](HWND) { ::PostMessageW(OpenTextDiff()->btnCancel->Handle(), BM_CLICK, 0, 0); },
        [&] { ShowTextDiff(neu, org); });
    EXPECT_EQ(shot, 0);
    EXPECT_EQ(afterNext, 1);
    EXPECT_EQ(top, 148); // the change at row 150 with two rows of context, both sides together
    EXPECT_EQ(afterPrev, 0);
}

TEST(FileDiffWin, TheTasksWindowComparesFilesUnderItsTitles) {
    const std::wstring l = TempFile(L"qv_diff_left.sql", L"\r\n\r\ncreate view v as\r\nselect 1\r\n\r\n");
    const std::wstring r = TempFile(L"qv_diff_right.sql", L"create view v as\r\nselect 2\r\n");
    ScsUi().ShowFileDiff(l, r, L"Database", L"Working Copy", nullptr);
    const auto open = OpenRepFileDiffs();
    ASSERT_EQ(open.size(), 1u);
    TfmSCSRepFileDiff* f = open[0];
    PumpQueued();
    EXPECT_EQ(f->lbLeft->Caption(), L"Database");
    EXPECT_EQ(f->lbRight->Caption(), L"Working Copy");
    EXPECT_EQ(f->diff.rows.size(), 2u); // blank lines at both ends trimmed
    EXPECT_EQ(f->diff.changes.size(), 1u);
    EXPECT_EQ(f->diff.rows[1].marksL, L"       .");
    EXPECT_TRUE(SaveWindowPng(L"scs_file_differences.png", f->Handle()));
    // A text on the left in place of a file.
    const std::wstring ddl = L"create view v as\r\nselect 2\r\n";
    ScsUi().ShowFileDiff(L"", r, L"Database", L"Working Copy", &ddl);
    ASSERT_EQ(OpenRepFileDiffs().size(), 2u);
    EXPECT_TRUE(OpenRepFileDiffs()[1]->diff.changes.empty());
    EXPECT_EQ(OpenRepFileDiffs()[1]->StatusText().substr(0, 20), L" 0 differences found");
    // A file that is gone is reported and compared as empty.
    for (TfmSCSRepFileDiff* w : OpenRepFileDiffs()) w->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenRepFileDiffs().empty(); }));
    ::DeleteFileW(l.c_str());
    ::DeleteFileW(r.c_str());
}

TEST(FileDiffWin, TwoEmptyTextsDrawAnEmptyView) {
    auto* f = new TfmSCSRepFileDiff(nullptr);
    f->Show();
    f->DoCompareText(L"", L"", false);
    EXPECT_EQ(f->gutterW, 0);
    // The change bar and both sides paint with no rows at all.
    f->list1.clear();
    f->list2.clear();
    f->DoCompare(L"", L"", false, false);
    EXPECT_TRUE(f->diff.rows.empty());
    PumpQueued();
    RECT br{};
    ::GetClientRect(f->pbChanges->Handle(), &br);
    EXPECT_EQ(TPrintedClient(f->pbChanges->Handle()).Pixel(br.right / 2, br.bottom / 2), RGB(255, 255, 255));
    EXPECT_TRUE(SaveWindowPng(L"scs_text_diff_empty.png", f->Handle()));
    f->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenRepFileDiffs().empty(); }));
}

// "Compare Code...": an editor window on the left, a file on the right; the names are checked
// before a compare, the recent names kept without window references.
TEST(FileDiffWin, TheCompareWindowComparesAWindowWithAFile) {
    TSeamsGuard g;
    static std::vector<std::wstring> boxes;
    boxes.clear();
    SysSeams().msgBox = [](const std::wstring& text, const std::wstring&, unsigned) {
        boxes.push_back(text);
        return 1;
    };
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    ::SetWindowTextW(edit, L"select a\r\n  from t\r\n");
    const std::wstring r = TempFile(L"qv_diff_file.sql", L"select a\r\n  from t\r\n where 1 = 1\r\n");
    ::DeleteFileW(TfmFileDiff::MruFile().c_str());
    ShowFileDiff(reinterpret_cast<uintptr_t>(edit), 0);
    TfmFileDiff* f = OpenFileDiff();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(WindowRefHandle(f->cbLeft->GetText()), reinterpret_cast<uintptr_t>(edit));
    EXPECT_EQ(f->src1.size(), 2u); // the window's text is shown at once
    // No right side yet: the first of the six messages about names.
    EXPECT_FALSE(f->Refresh(true));
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"Please select right-side file or target window for comparison."});
    f->cbRight->SetCaption(L"C:\\nowhere\\missing.sql");
    EXPECT_FALSE(f->Refresh(true));
    EXPECT_EQ(boxes.back(), L"Cannot find right-side file.");
    f->cbRight->SetCaption(r);
    f->LoadSide(1);
    EXPECT_EQ(f->diff.changes.size(), 1u);
    EXPECT_EQ(f->diff.rows.size(), 3u);
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"scs_file_diff.png", f->Handle()));
    // Equal sides say so.
    f->cbRight->SetCaption(GetWndTitle(reinterpret_cast<uintptr_t>(edit)));
    EXPECT_TRUE(f->Refresh(true));
    EXPECT_EQ(boxes.back(), L"Files are equal.");
    // A vanished window is reported.
    f->cbRight->SetCaption(r);
    ::DestroyWindow(edit);
    EXPECT_FALSE(f->Refresh(true));
    EXPECT_EQ(boxes.back(), L"Cannot find left-side source window.");
    f->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenFileDiff() == nullptr; }));
    std::wstring mru;
    ASSERT_TRUE(LoadFileText(TfmFileDiff::MruFile(), mru));
    EXPECT_EQ(mru, r + L"\r\n");
    ::DeleteFileW(r.c_str());
}

// The settings' compare tool gets each file and title as one argument, blanks and all, and its
// merge output lands where %out says.
TEST(FileDiffWin, TheCompareToolGetsQuotedArguments) {
    wchar_t tmp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, tmp);
    const std::wstring dir = std::wstring(tmp) + L"qv diff tools\\";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring exe = dir + L"merge tool.exe", record = dir + L"difftool_args.txt";
    ASSERT_TRUE(::CopyFileW(WinPath(QV_DIFFTOOLSTANDIN).c_str(), exe.c_str(), FALSE));
    ::DeleteFileW(record.c_str());
    const std::wstring l = TempFile(L"qv left side.sql", L"a\r\n"), r = TempFile(L"qv right side.sql", L"b\r\n");
    const std::wstring out = dir + L"merged result.sql";
    ::DeleteFileW(out.c_str());
    ASSERT_TRUE(RunExternalDiffTool(L"\"" + exe + L"\" %LEFT %right /out:%out %ltitle %rtitle", l, r, out, L"Database",
                                    L"Working Copy"));
    std::wstring args;
    ASSERT_TRUE(PumpUntil([&] { return LoadFileText(record, args) && !args.empty(); }));
    EXPECT_EQ(args, l + L"\n" + r + L"\n/out:" + out + L"\nDatabase\nWorking Copy\n");
    std::wstring merged;
    EXPECT_TRUE(PumpUntil([&] { return LoadFileText(out, merged) && !merged.empty(); }));
    EXPECT_EQ(merged, L"b\r\n");
    // A tool that cannot be started says so and starts nothing.
    EXPECT_FALSE(RunExternalDiffTool(L"\"" + dir + L"none.exe\" %left", l, r, L"", L"", L""));
    for (const std::wstring& f : {l, r, out, record, exe}) ::DeleteFileW(f.c_str());
}

TEST(FileDiffWin, TheOptionBoxesCompareAgain) {
    auto* f = new TfmSCSRepFileDiff(nullptr);
    f->Show();
    f->LayoutControls();
    f->DoCompareText(L"SELECT 1\r\nfrom  t\r\n", L"select 1\r\nfrom t\r\n", false);
    EXPECT_EQ(f->diff.changes.size(), 1u);
    ::SendMessageW(f->chbIgnoreCase->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(f->diff.rows[0].kind, dkSame);
    EXPECT_EQ(f->diff.rows[1].kind, dkModified);
    ::SendMessageW(f->chbIgnoreBlanks->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(f->diff.changes.empty());
    EXPECT_EQ(f->StatusText().substr(0, 20), L" 0 differences found");
    f->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenRepFileDiffs().empty(); }));
}

// The drag target: pressed on the right side's target, moved over a second window, which is
// framed and named, back over the compare window, which restores the name, then released over
// the second window, which is compared.
TEST(FileDiffWin, TheDragTargetPicksAWindow) {
    HWND one = ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 0, 0, 200, 150,
                                 nullptr, nullptr, nullptr, nullptr);
    HWND two = ::CreateWindowExW(0, L"EDIT", L"", WS_POPUP | WS_VISIBLE | WS_BORDER | ES_MULTILINE, 0, 300, 200, 150,
                                 nullptr, nullptr, nullptr, nullptr);
    ::SetWindowTextW(one, L"select 1\r\n");
    ::SetWindowTextW(two, L"select 2\r\n");
    ShowFileDiff(reinterpret_cast<uintptr_t>(one), 0);
    TfmFileDiff* f = OpenFileDiff();
    ASSERT_NE(f, nullptr);
    ::SetWindowPos(f->Handle(), nullptr, 260, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PumpQueued();
    HWND target = f->sbTargetRight->Handle();
    auto moveTo = [target](POINT screen) {
        ::ScreenToClient(target, &screen);
        ::SendMessageW(target, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(screen.x, screen.y));
    };
    ::SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(f->sbTargetRight->Dragging());
    moveTo(POINT{100, 375});
    EXPECT_EQ(WindowRefHandle(f->cbRight->GetText()), reinterpret_cast<uintptr_t>(two));
    PumpMessages(100);
    const COLORREF framed = ScreenPixel(two, 4, 40);
    EXPECT_NE(framed, RGB(255, 255, 255)); // the frame is drawn inside its edges
    EXPECT_TRUE(SaveScreenPng(L"scs_text_diff_target.png", RECT{0, 280, 260, 470}));
    RECT fr{};
    ::GetWindowRect(f->Handle(), &fr);
    moveTo(POINT{fr.left + 100, fr.top + 200});
    PumpMessages(100);
    EXPECT_EQ(f->cbRight->GetText(), L"");      // over the compare window: the name it had
    EXPECT_NE(ScreenPixel(two, 4, 40), framed); // and the frame is gone again
    moveTo(POINT{100, 375});
    ::SendMessageW(target, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(f->sbTargetRight->Dragging());
    EXPECT_EQ(f->diff.rows.size(), 1u);
    EXPECT_EQ(f->diff.rows[0].kind, dkModified);
    f->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenFileDiff() == nullptr; }));
    ::DestroyWindow(one);
    ::DestroyWindow(two);
}

// A side's text is picked with the mouse and copied through the shared edit menu, which offers
// Copy and Select All only (read-only, no Undo): the side's own lines, filler rows left out.
TEST(FileDiffWin, ThePanesSelectAndCopyTheirOwnLines) {
    auto* f = new TfmSCSRepFileDiff(nullptr);
    f->Show();
    f->LayoutControls();
    f->DoCompareText(L"select a\r\n  from t\r\n", L"select a\r\n     , b\r\n  from t\r\n", false);
    ASSERT_EQ(f->diff.rows.size(), 3u); // a filler on the left at row 1
    PumpQueued();
    HWND left = f->memoLeft->Handle();
    const int lh = TfmFileDiffBase::lineH;
    // From the start of row 0 to the middle of row 2 ("  fr").
    const TDiffPos start = f->memoLeft->PosAt(f->gutterW + 7, lh / 2);
    EXPECT_EQ(start, (TDiffPos{0, 0}));
    ::SendMessageW(left, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(f->gutterW + 7, lh / 2));
    const TDiffPos end = f->memoLeft->PosAt(f->gutterW + 7 + 4 * 7, 2 * lh + lh / 2);
    EXPECT_EQ(end.row, 2);
    EXPECT_GT(end.col, 0);
    POINT at{0, 2 * lh + lh / 2};
    // The x of end's character, as the memo measures it.
    for (int x = f->gutterW + 7; x < 200; ++x)
        if (f->memoLeft->PosAt(x, at.y).col == 4) {
            at.x = x;
            break;
        }
    ::SendMessageW(left, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageW(left, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(f->memoLeft->SelectedText(), L"select a\r\n  fr");
    PumpQueued();
    // The selection is painted in the highlight colour, the line's end included ("select a" and
    // one cell after it; Courier New at 8 points is 7 pixels a cell).
    EXPECT_EQ(TPrintedClient(left).Pixel(f->gutterW + 7 + 8 * 7 + 3, lh / 2), ::GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(TPrintedClient(left).Pixel(f->gutterW + 7 + 12 * 7, lh / 2), RGB(255, 255, 255));
    EXPECT_TRUE(SaveWindowPng(L"scs_text_diff_select.png", f->Handle()));
    TRichMenu menu(left, true);
    HMENU m = menu.Build();
    std::vector<std::wstring> items;
    bool copyEnabled = false;
    for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(m, UINT(i), text, 64, MF_BYPOSITION);
        items.push_back(text);
        if (::GetMenuItemID(m, i) == 3) copyEnabled = !(::GetMenuState(m, UINT(i), MF_BYPOSITION) & MF_GRAYED);
    }
    ::DestroyMenu(m);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Copy\tCtrl+C", L"Select All\tCtrl+A"}));
    EXPECT_TRUE(copyEnabled);
    menu.Act(3);
    std::wstring copied;
    if (::OpenClipboard(nullptr)) {
        if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
            copied = static_cast<const wchar_t*>(::GlobalLock(h));
            ::GlobalUnlock(h);
        }
        ::CloseClipboard();
    }
    EXPECT_EQ(copied, L"select a\r\n  fr");
    // Select All on the right takes its three lines; a new compare drops the selection.
    TRichMenu(f->memoRight->Handle(), true).Act(6);
    EXPECT_EQ(f->memoRight->SelectedText(), L"select a\r\n     , b\r\n  from t");
    f->DoCompareText(L"a\r\n", L"b\r\n", false);
    EXPECT_FALSE(f->memoRight->HasSelection());
    f->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenRepFileDiffs().empty(); }));
}

// The splitter gives the left side a share of the width that resizing keeps; the status bar's
// two panels hold the count and the time it took.
TEST(FileDiffWin, TheSplitterSharesTheWidthAndTheStatusHasTwoPanels) {
    auto* f = new TfmSCSRepFileDiff(nullptr);
    f->Show();
    f->SetClientWidth(820);
    f->LayoutControls();
    f->DoCompareText(L"a\r\nb\r\n", L"a\r\nc\r\n", false);
    PumpQueued();
    const int before = f->pnlLeft->Width();
    EXPECT_NEAR(before, (820 - 16) / 2, 2);
    HWND sp = f->Splitter->Handle();
    ASSERT_EQ(f->Splitter, f->FindComponent(L"Splitter")); // the form's own, with its grip
    ::SendMessageW(sp, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 50));
    ::SendMessageW(sp, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(short(-199)), 50));
    ::SendMessageW(sp, WM_LBUTTONUP, 0, MAKELPARAM(WORD(short(-199)), 50));
    EXPECT_NEAR(f->pnlLeft->Width(), before - 200, 2);
    EXPECT_EQ(f->pnlRight->Left(), f->pnlLeft->Width() + 4);
    f->SetClientWidth(1100);
    f->LayoutControls();
    PumpQueued();
    // The same share of the new width.
    EXPECT_NEAR(f->pnlLeft->Width(), (before - 200) * (f->ClientWidth() - 16) / (820 - 16), 3);
    EXPECT_EQ(f->pbChanges->Left() + f->pbChanges->Width(), f->ClientWidth());
    HWND bar = f->stBar->Handle();
    EXPECT_EQ(::SendMessageW(bar, SB_GETPARTS, 0, 0), 2);
    wchar_t text[64] = {};
    ::SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, L" 1 difference found");
    ::SendMessageW(bar, SB_GETTEXTW, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_NE(text[0], L'\0'); // the time it took
    EXPECT_EQ(f->ElapsedText(), text);
    EXPECT_TRUE(SaveWindowPng(L"scs_text_diff_split.png", f->Handle()));
    f->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenRepFileDiffs().empty(); }));
}

// "Compare Script Revisions": the editor and the revisions on both sides, a revision picked on
// the right compares its file; the recent names are neither shown nor written.
TEST(FileDiffWin, ScriptRevisionsCompareTheEditorWithAPickedRevision) {
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 300, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    ::SetWindowTextW(edit, L"select a\r\n  from t\r\n where b = 2\r\n");
    const std::wstring r1 = TempFile(L"qv_rev_1.sql", L"select a\r\n  from t\r\n");
    const std::wstring r2 = TempFile(L"qv_rev_2.sql", L"select a\r\n  from t\r\n where b = 1\r\n");
    ::DeleteFileW(TfmFileDiff::MruFile().c_str());
    ASSERT_NE(TextCompare(), nullptr);
    TextCompare()->ShowScriptRevisions(reinterpret_cast<uintptr_t>(edit), {L"Revision 2=" + r2, L"Revision 1=" + r1});
    TfmFileDiff* f = OpenFileDiff();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->RevisionsMode());
    EXPECT_EQ(f->Caption(), L" Quorvane - Compare Script Revisions");
    for (TComboBox* c : {f->cbLeft, f->cbRight}) {
        ASSERT_EQ(c->Items()->Count(), 3);
        EXPECT_EQ(WindowRefHandle(c->Items()->Get(0)), reinterpret_cast<uintptr_t>(edit));
        EXPECT_EQ(c->Items()->Get(1), L"Revision 2");
        EXPECT_EQ(c->Items()->Get(2), L"Revision 1");
    }
    EXPECT_EQ(f->cbLeft->ItemIndex(), 0);
    EXPECT_EQ(f->cbRight->ItemIndex(), -1);
    EXPECT_EQ(f->src1.size(), 3u); // the editor's text at once
    PumpQueued();
    ::SendMessageW(f->cbRight->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    f->cbRight->SetItemIndex(1);
    f->LoadSide(1);
    EXPECT_EQ(f->src2.size(), 3u);
    ASSERT_EQ(f->diff.changes.size(), 1u);
    EXPECT_EQ(f->diff.rows[2].kind, dkModified);
    // A name that is no revision is a file of its own; a revision's caption is no file.
    EXPECT_EQ(f->GetFile(L"Revision 1"), r1);
    EXPECT_EQ(f->GetFile(L"C:\\x.sql"), L"C:\\x.sql");
    f->cbRight->SetItemIndex(2);
    EXPECT_TRUE(f->Refresh(false));
    EXPECT_EQ(f->diff.rows.size(), 3u);
    EXPECT_EQ(f->diff.rows[2].kind, dkDeleted);            // only in the editor
    EXPECT_EQ(f->cbRight->Items()->Get(1), L"Revision 2"); // the lists keep their order
    PumpQueued();
    EXPECT_TRUE(SaveWindowPng(L"scs_script_revisions.png", f->Handle()));
    f->Close();
    EXPECT_TRUE(PumpUntil([] { return OpenFileDiff() == nullptr; }));
    EXPECT_FALSE(IsFile(TfmFileDiff::MruFile()));
    ::DestroyWindow(edit);
    for (const std::wstring& r : {r1, r2}) ::DeleteFileW(r.c_str());
}

} // namespace qv
