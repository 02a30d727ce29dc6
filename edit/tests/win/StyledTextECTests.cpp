// The Scintilla adapter on a stock Scintilla window, in UTF-8 and in an ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "edit/win/EditChoiceWin.h"
#include "edit/win/StyledTextEC.h"

namespace qv {

namespace {

enum : unsigned {
    SCI_GOTOPOS = 2025,
    SCI_SETCODEPAGE = 2037,
    SCI_GETCURRENTPOS = 2008,
    SCI_SETTEXT = 2181,
    SCI_GETTEXT = 2182,
    SCI_GETTEXTLENGTH = 2183,
    SCI_POINTXFROMPOSITION = 2164,
    SCI_POINTYFROMPOSITION = 2165,
    SCI_GETSELECTIONSTART = 2143,
    SCI_GETSELECTIONEND = 2145
};

bool LoadStockScintilla() {
#ifdef QV_STOCK_SCINTILLA_DLL
    if (::LoadLibraryA(QV_STOCK_SCINTILLA_DLL)) return true;
    std::string p = QV_STOCK_SCINTILLA_DLL;
    for (char& c : p)
        if (c == '/') c = '\\';
    return ::LoadLibraryA(("Z:" + p).c_str()) != nullptr; // a Unix path under Wine
#else
    return false;
#endif
}

struct Sci {
    HWND h = nullptr;
    explicit Sci(unsigned codePage, const char* text) {
        if (!LoadStockScintilla()) return;
        h = ::CreateWindowExW(0, L"Scintilla", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 300, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
        if (!h) return;
        ::SendMessageW(h, SCI_SETCODEPAGE, codePage, 0);
        ::SendMessageW(h, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    ~Sci() {
        if (h) ::DestroyWindow(h);
    }
    TWndHandle wnd() const { return reinterpret_cast<TWndHandle>(h); }
    std::string Bytes() const {
        LRESULT n = ::SendMessageW(h, SCI_GETTEXTLENGTH, 0, 0);
        std::string s(size_t(n) + 1, '\0');
        ::SendMessageW(h, SCI_GETTEXT, WPARAM(n + 1), reinterpret_cast<LPARAM>(s.data()));
        s.resize(size_t(n));
        return s;
    }
    void Caret(int byte) const { ::SendMessageW(h, SCI_GOTOPOS, WPARAM(byte), 0); }
};

std::wstring CachedLine(TEditCtrl& ec) { return std::wstring(ec.line.txt.data() + 2, size_t(ec.line.len)); }

TEditToken TokenLeftOfCaret(TEditCtrl& ec) {
    TEditToken t;
    ec.GetCurSel(&t.pos);
    t.pos.ePos = t.pos.sPos, t.pos.eLine = t.pos.sLine;
    ec.GetTokenL(t, 0);
    return t;
}

// Line 1 carries a two-byte, a three-byte and a four-byte character in plain code, each
// before the word at the caret.
const char kText[] =
    "select 1\r\n"
    "select n\xC3\xA4me, \xE6\x97\xA5, \xF0\x9F\x98\x80, col from t\r\n"
    "where x = 1";

} // namespace

TEST(StyledTextECWin, NonAsciiInPlainCodeShiftsNothingAfterIt) {
    Sci sci(65001, kText);
    ASSERT_TRUE(sci.h) << "stock Scintilla.dll";
    EXPECT_EQ(GetEditCode(sci.wnd()), ecWxStc);
    std::unique_ptr<TEditCtrl> made(CreateEditCtrl(ecWxStc, sci.wnd(), nullptr, false));
    auto* ec = dynamic_cast<TStyledTextEC*>(made.get());
    ASSERT_TRUE(ec);
    EXPECT_TRUE(ec->isTrueScintilla);
    EXPECT_TRUE(ec->isUtf8);
    EXPECT_EQ(ec->code, ecWxStc);

    ASSERT_EQ(ec->GetLineCount(), 3);
    EXPECT_EQ(ec->GetLinePos(1), 10);
    const std::wstring line1 = L"select n\u00e4me, \u65e5, \U0001F600, col from t";
    const int colByte = 10 + int(std::string(kText + 10).find("col"));
    TEditPos at{};
    at.sPos = ec->GetLinePos(1) + 3;
    ASSERT_TRUE(ec->GetLine(&at));
    EXPECT_EQ(CachedLine(*ec), line1);

    // The caret after "col": its token is read whole and its place maps back to the same byte.
    sci.Caret(colByte + 3);
    TEditToken t = TokenLeftOfCaret(*ec);
    EXPECT_EQ(t.Text(), L"col");
    EXPECT_EQ(t.pos.sLine, 1);
    EXPECT_EQ(t.pos.sPos, 10 + int(line1.find(L"col")));
    EXPECT_EQ(ec->ByteOfPos(t.pos.sPos), colByte);
    EXPECT_EQ(ec->PosOfByte(colByte), t.pos.sPos);

    // The identifier with the two-byte character is one token.
    TEditToken name;
    name.pos.sPos = name.pos.ePos = 10 + int(line1.find(L"me,")) + 1;
    name.pos.sLine = name.pos.eLine = 1;
    ASSERT_TRUE(ec->GetTokenL(name, 0));
    EXPECT_EQ(name.Text(), L"n\u00e4me");

    // Replacing the token lands on its bytes.
    TEditPos sel = t.pos;
    ec->SetCurSel(&sel);
    EXPECT_EQ(::SendMessageW(sci.h, SCI_GETSELECTIONSTART, 0, 0), colByte);
    EXPECT_EQ(::SendMessageW(sci.h, SCI_GETSELECTIONEND, 0, 0), colByte + 3);
    ec->PutText(L"k\u00f6l");
    std::string expect = kText;
    expect.replace(size_t(colByte), 3, "k\xC3\xB6l");
    EXPECT_EQ(sci.Bytes(), expect);
    EXPECT_EQ(ec->GetText().find(L"\U0001F600, k\u00f6l from t"), line1.find(L"\U0001F600") + 10);

    // Coordinates of a place are those of its byte, and a point gives the place back.
    TPoint xy = ec->GetCoord(1, t.pos.sPos);
    EXPECT_EQ(xy.x, ::SendMessageW(sci.h, SCI_POINTXFROMPOSITION, 0, colByte));
    EXPECT_EQ(xy.y, ::SendMessageW(sci.h, SCI_POINTYFROMPOSITION, 0, colByte));
    TPoint back = ec->GetCoordPos(xy.x + 1, xy.y + 2);
    EXPECT_EQ(back.x, t.pos.sPos);
    EXPECT_EQ(back.y, 1);
}

// The lines the comment test reads are the control's text in UTF-16 with their own line ends;
// Scintilla's edits do not all pass its window procedure (hosts call its direct function), so
// the adapter claims no knowledge of where the text changed.
TEST(StyledTextECWin, LinesTextIsTheTextAndNoChangesAreClaimed) {
    Sci sci(65001, kText);
    ASSERT_TRUE(sci.h) << "stock Scintilla.dll";
    std::unique_ptr<TEditCtrl> ec(CreateEditCtrl(ecWxStc, sci.wnd(), nullptr, false));
    ASSERT_TRUE(ec);
    const std::wstring all = ec->GetText();
    std::wstring lines;
    ASSERT_TRUE(ec->GetLinesText(1, 5, lines));
    EXPECT_EQ(lines, all.substr(10));
    lines.clear();
    ASSERT_TRUE(ec->GetLinesText(0, 0, lines));
    EXPECT_EQ(lines, L"select 1\r\n");
    ::SendMessageW(sci.h, SCI_SETTEXT, 0, reinterpret_cast<LPARAM>("a\rb\n\xC3\xA4\r\nd"));
    lines.clear();
    ASSERT_TRUE(ec->GetLinesText(0, 3, lines));
    EXPECT_EQ(lines, L"a\rb\n\u00e4\r\nd");
    int from = -1;
    ec->PutText(L"x");
    EXPECT_FALSE(ec->TakeChanges(from));
}

TEST(StyledTextECWin, TokensCrossLinesAndSurrogatePairsStayWhole) {
    Sci sci(65001, "a \xF0\x9F\x98\x80\xC3\xA4\r\nb");
    ASSERT_TRUE(sci.h);
    TStyledTextEC ec(sci.wnd(), nullptr, false);
    const int pairUnits = sizeof(wchar_t) == 2 ? 2 : 1;
    // Line 0 is "a " + pair + a-umlaut: 4 units of text for 8 bytes, then CR LF.
    EXPECT_EQ(ec.GetLineLen(0), 2 + pairUnits + 1 + 2);
    // A place between the pair's halves is the pair's first byte.
    EXPECT_EQ(ec.ByteOfPos(3), 2);
    // Leftwards from the start of line 1, one step back in bytes reaches line 0's last word.
    TEditToken t;
    t.pos.sPos = t.pos.ePos = ec.GetLinePos(1) - 1;
    ASSERT_TRUE(ec.GetTokenL(t, 0));
    EXPECT_EQ(t.pos.sLine, 0);
    EXPECT_EQ(t.Text(), L"\U0001F600\u00e4");
    EXPECT_EQ(ec.ByteOfPos(t.pos.sPos), 2);
    EXPECT_EQ(ec.ByteOfPos(t.pos.ePos), 8);
    // Rightwards, the same step stays on line 0 (an empty token at its end), and the next
    // line's start reaches "b".
    TEditToken r;
    r.pos.sPos = r.pos.ePos = ec.GetLinePos(1) - 1;
    ASSERT_TRUE(ec.GetTokenR(r, 0));
    EXPECT_EQ(r.Text(), L"");
    EXPECT_EQ(r.pos.sLine, 0);
    r.pos.sPos = r.pos.ePos = ec.GetLinePos(1);
    r.pos.sLine = r.pos.eLine = 1;
    ASSERT_TRUE(ec.GetTokenR(r, 0));
    EXPECT_EQ(r.Text(), L"b");
    EXPECT_EQ(r.pos.sLine, 1);
}

TEST(StyledTextECWin, AnsiCodePageTextIsReadAndWrittenInIt) {
    Sci sci(0, "select n\xE4me from t"); // a-umlaut in the single-byte ANSI code page
    ASSERT_TRUE(sci.h);
    if (::GetACP() != 1252) GTEST_SKIP() << "needs the Western ANSI code page";
    TStyledTextEC ec(sci.wnd(), nullptr, false);
    EXPECT_FALSE(ec.isUtf8);
    EXPECT_EQ(ec.GetText(), L"select n\u00e4me from t");
    sci.Caret(11);
    TEditToken t = TokenLeftOfCaret(ec);
    EXPECT_EQ(t.Text(), L"n\u00e4me");
    ec.SetCurSel(&t.pos);
    ec.PutText(L"\u00fcber");
    EXPECT_EQ(sci.Bytes(),
              "select \xFC"
              "ber from t");
}

TEST(StyledTextECWin, OtherWindowsGetNoScintillaMessages) {
    HWND edit = ::CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | ES_MULTILINE, 0, 0, 200, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(edit);
    ::SetWindowTextW(edit, L"select 1");
    TStyledTextEC ec(reinterpret_cast<TWndHandle>(edit), nullptr, false);
    EXPECT_FALSE(ec.isTrueScintilla);
    EXPECT_EQ(ec.SendMsg(2183, 0, 0), -1);
    EXPECT_EQ(ec.GetLineCount(), -1);
    TEditPos p;
    EXPECT_LT(ec.GetCurSel(&p), 0);
    ::DestroyWindow(edit);
}

} // namespace qv
