// Sync edit in a memo under Wine, through the memo's own messages: keys typed in one occurrence
// of a repeated word reach every occurrence in the range (one undo step), other keys and edits
// outside leave the groups to be found again, and the gutter's marks add and end ranges.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "Scintilla.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

LRESULT Send(HWND w, UINT m, WPARAM wp = 0, LPARAM lp = 0) { return ::SendMessageW(w, m, wp, lp); }

std::string Text(HWND memo) {
    std::string s(std::size_t(Send(memo, SCI_GETLENGTH)), '\0');
    Send(memo, SCI_GETTEXT, s.size() + 1, reinterpret_cast<LPARAM>(s.data()));
    return s;
}

void Key(HWND memo, WPARAM vk) {
    Send(memo, WM_KEYDOWN, vk, 0);
    Send(memo, WM_KEYUP, vk, 0);
}

// A click at the middle of line's row in the gutter's mark column.
void ClickMark(HWND memo, int line) {
    const int x = int(Send(memo, SCI_GETMARGINLEFT) + Send(memo, SCI_GETMARGINWIDTHN, 0) + 8);
    const int y = int(Send(memo, SCI_POINTYFROMPOSITION, 0, Send(memo, SCI_POSITIONFROMLINE, WPARAM(line)))) + 6;
    Send(memo, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Send(memo, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

bool Marked(HWND memo, int line, int marker) { return (Send(memo, SCI_MARKERGET, WPARAM(line)) >> marker) & 1; }

// The hint where the mouse would rest on the line's mark.
std::wstring MarkHint(HWND memo, int line) {
    const int x = int(Send(memo, SCI_GETMARGINLEFT) + Send(memo, SCI_GETMARGINWIDTHN, 0) + 8);
    const int y = int(Send(memo, SCI_POINTYFROMPOSITION, 0, Send(memo, SCI_POSITIONFROMLINE, WPARAM(line)))) + 6;
    return MemoHintAt(memo, POINT{x, y});
}

struct TMemoWindow {
    HWND host = nullptr, memo = nullptr;
    TMemoWindow() {
        EXPECT_TRUE(RegisterSynMemoClasses());
        host = ::CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
        memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE, 0, 0, 580, 260, host, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
        SetMemoGutter(memo, true);
    }
    ~TMemoWindow() { ::DestroyWindow(host); }
};

} // namespace

TEST(SyncEdit, TypingInOneOccurrenceTypesInAllOfTheRangeAsOneUndoStep) {
    TMemoWindow w;
    HWND memo = w.memo;
    EnableMemoSyncEdit(memo, true);
    const std::string text = "select t.a, t.b\nfrom t\nwhere t.a = 1;\nselect t.a from t;";
    Send(memo, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Send(memo, SCI_EMPTYUNDOBUFFER);
    // Without a selection, or with one that repeats no word, there is nothing to sync.
    EXPECT_FALSE(AddMemoSyncEditRange(memo));
    Send(memo, SCI_SETSEL, 0, 6);
    EXPECT_FALSE(AddMemoSyncEditRange(memo)) << "\"select\" occurs once in the selection";

    Send(memo, SCI_SETSEL, 0, 37); // the first statement: the second "t.a" is outside
    ASSERT_TRUE(AddMemoSyncEditRange(memo));
    EXPECT_TRUE(Send(memo, SCI_GETSELECTIONEMPTY));
    Send(memo, SCI_GOTOPOS, 8); // in "t" of "t.a", after the t
    EXPECT_TRUE(MemoInSyncEditRange(memo));
    Send(memo, WM_CHAR, 'x');
    Send(memo, WM_CHAR, '1');
    EXPECT_EQ(Text(memo), "select tx1.a, tx1.b\nfrom tx1\nwhere tx1.a = 1;\nselect t.a from t;");
    EXPECT_EQ(Send(memo, SCI_GETCURRENTPOS), 10) << "the caret stays in its occurrence";
    Key(memo, VK_BACK);
    EXPECT_EQ(Text(memo), "select tx.a, tx.b\nfrom tx\nwhere tx.a = 1;\nselect t.a from t;");
    Send(memo, SCI_GOTOPOS, 7);
    Key(memo, VK_DELETE);
    EXPECT_EQ(Text(memo), "select x.a, x.b\nfrom x\nwhere x.a = 1;\nselect t.a from t;");
    // Deleting the last character would empty the word: only this occurrence changes, and it
    // has left the group.
    Key(memo, VK_DELETE);
    EXPECT_EQ(Text(memo), "select .a, x.b\nfrom x\nwhere x.a = 1;\nselect t.a from t;");
    Send(memo, SCI_UNDO);
    Send(memo, SCI_UNDO);
    EXPECT_EQ(Text(memo), "select tx.a, tx.b\nfrom tx\nwhere tx.a = 1;\nselect t.a from t;") << "one undo step a key";

    // A blank typed inside an occurrence is the memo's own: the word splits and leaves its group.
    Send(memo, SCI_GOTOPOS, 8); // between "t" and "x"
    Send(memo, WM_CHAR, ' ');
    EXPECT_EQ(Text(memo), "select t x.a, tx.b\nfrom tx\nwhere tx.a = 1;\nselect t.a from t;");
    Send(memo, SCI_GOTOPOS, 26); // after "tx" of "from tx"
    Send(memo, WM_CHAR, 'z');
    EXPECT_EQ(Text(memo), "select t x.a, txz.b\nfrom txz\nwhere txz.a = 1;\nselect t.a from t;");

    // Esc in the range ends it: keys are the memo's again.
    Key(memo, VK_ESCAPE);
    EXPECT_FALSE(MemoInSyncEditRange(memo));
    Send(memo, WM_CHAR, 'q');
    EXPECT_EQ(Text(memo), "select t x.a, txz.b\nfrom txzq\nwhere txz.a = 1;\nselect t.a from t;");
}

TEST(SyncEdit, GutterMarksOfferTheSelectionAndEndTheRange) {
    TMemoWindow w;
    HWND memo = w.memo;
    EnableMemoSyncEdit(memo, true);
    const std::string text = "update t\nset a = a + 1\nwhere a > 0;\n";
    Send(memo, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Send(memo, SCI_SETSEL, 0, Send(memo, SCI_GETLENGTH)); // to the empty last line: marked on the line before
    EXPECT_TRUE(Marked(memo, 2, kSyncSelectMarker));
    EXPECT_FALSE(Marked(memo, 3, kSyncSelectMarker));
    EXPECT_EQ(MarkHint(memo, 2), L"Click to select sync edit range");
    EXPECT_EQ(MarkHint(memo, 1), L"");
    ClickMark(memo, 2);
    EXPECT_TRUE(MemoInSyncEditRange(memo));
    EXPECT_FALSE(Marked(memo, 2, kSyncSelectMarker)) << "no selection any more";
    EXPECT_TRUE(Marked(memo, 2, kSyncRangeMarker));
    EXPECT_EQ(MarkHint(memo, 2), L"Click to remove sync edit range");
    // The right margin's line names itself.
    Send(memo, SCI_SETEDGEMODE, EDGE_LINE);
    Send(memo, SCI_SETEDGECOLUMN, 20);
    int textLeft = int(Send(memo, SCI_GETMARGINLEFT));
    for (int i = 0; i < 5; ++i) textLeft += int(Send(memo, SCI_GETMARGINWIDTHN, WPARAM(i)));
    const int edge = textLeft + 20 * int(Send(memo, SCI_TEXTWIDTH, STYLE_DEFAULT, reinterpret_cast<LPARAM>("x")));
    EXPECT_EQ(MemoHintAt(memo, POINT{edge, 30}), L"Main right margin");
    EXPECT_EQ(MemoHintAt(memo, POINT{edge + 40, 30}), L"");
    Send(memo, SCI_SETEDGEMODE, EDGE_NONE);

    // An edit above the range moves it and its mark with the text.
    Send(memo, SCI_INSERTTEXT, 0, reinterpret_cast<LPARAM>("-- bump\n"));
    Send(memo, WM_NULL);
    EXPECT_TRUE(Marked(memo, 3, kSyncRangeMarker));
    Send(memo, SCI_GOTOPOS, 22); // after the first "a" of "set a"
    Send(memo, WM_CHAR, 'b');
    EXPECT_EQ(Text(memo), "-- bump\nupdate t\nset ab = ab + 1\nwhere ab > 0;\n");

    // A click on the range's mark ends it.
    ClickMark(memo, 3);
    EXPECT_FALSE(MemoInSyncEditRange(memo));
    EXPECT_FALSE(Marked(memo, 3, kSyncRangeMarker));
    Send(memo, WM_CHAR, 'c');
    EXPECT_EQ(Text(memo), "-- bump\nupdate t\nset abc = ab + 1\nwhere ab > 0;\n");

    // Switched off, the memo ends its ranges, takes no new one and shows no mark.
    Send(memo, SCI_SELECTALL);
    EXPECT_TRUE(AddMemoSyncEditRange(memo));
    Send(memo, SCI_SELECTALL);
    EXPECT_TRUE(Marked(memo, 3, kSyncSelectMarker));
    Send(memo, WM_QV_SYNCEDIT, 0, 0);
    EXPECT_FALSE(MemoInSyncEditRange(memo));
    EXPECT_FALSE(Marked(memo, 3, kSyncSelectMarker));
    EXPECT_FALSE(Marked(memo, 3, kSyncRangeMarker));
    EXPECT_FALSE(AddMemoSyncEditRange(memo));
}

} // namespace qv
