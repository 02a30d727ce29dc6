// Renders a syntax memo holding an SQL script into a PNG, to look at it as a user would:
//   memoshot OUT.png [SCRIPT.sql [dialect-number]]
//   memoshot OUT.png --menu      (the memo with its context menu open, from the screen)
//   memoshot OUT.png --find | --replace   (the find or replace dialog, frame included)
//   memoshot OUT.png --frame     (the embeddable editor inside a host window, gutter, margin and ruler on)
//   memoshot OUT.png --commands  (the key commands' marks: ruler, gutter with bookmarks and a
//                                 folded block, right margin, caret line, control characters,
//                                 a column selection)
//   memoshot OUT.png --complete  (the word completion list open)
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/TextCodec.h"
#include "ui/synedit/Utf16Index.h"
#include "attach/frame/win/EditorFrm.h"
#include "ui/synedit/KeyMap.h"
#include "ui/synedit/win/EditorMenu.h"
#include "ui/synedit/win/MemoCommands.h"
#include "ui/synedit/win/MemoSearch.h"
#include "ui/synedit/win/SharedRes.h"
#include "ui/vcl/win/Forms.h"
#include "ui/synedit/win/SynMemo.h"
#include "tools/pngshot/PngShot.h"

namespace qv {

namespace {

const char* kSample =
    "-- Orders of the last week\r\n"
    "declare @since datetime = dateadd(day, -7, getdate())\r\n"
    "select o.id, c.name, sum(l.qty * l.price) as total /* per order */\r\n"
    "from dbo.orders o\r\n"
    "  join dbo.customers c on c.id = o.customer_id\r\n"
    "  join dbo.lines l on l.order_id = o.id\r\n"
    "where o.created >= @since and c.name like N'M\xC3\xBCller%'\r\n"
    "group by o.id, c.name\r\n"
    "go\r\n";

const wchar_t* gMenuShot = nullptr;
int gMenuRc = 1;

// Runs inside the menu's modal loop: takes the screen's top-left part, then closes the menu.
void CALLBACK ShootMenu(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    gMenuRc = SaveScreenPng(gMenuShot, RECT{0, 0, 720, 520}) ? 0 : 1;
    ::EndMenu();
}

void Pump() { PumpMessages(400); }

// The dialog as the screen shows it, frame included.
int ShootSearchForm(const wchar_t* out, bool replace) {
    TSearchOptions& last = LastMemoSearch();
    last.text = L"customer_id";
    last.wholeWord = true;
    std::unique_ptr<TForm> form(CreateMemoSearchForm(replace));
    form->Show();
    Pump();
    return SaveWindowPng(out, form->Handle()) ? 0 : 1;
}

// The embeddable editor as a host shows it: its window's client area from the screen.
int ShootFrame(const wchar_t* out, const std::string& text) {
    HWND host = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 720,
                                  260, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    IqvEditorControl* ed = CreateEditorFrame(host);
    if (!ed) return 1;
    const std::u16string w = Utf8ToUtf16(text);
    BSTR b = ::SysAllocStringLen(reinterpret_cast<const wchar_t*>(w.data()), UINT(w.size()));
    ed->SetText(b);
    ::SysFreeString(b);
    ed->SetGutterVisible(VARIANT_TRUE);
    ed->SetRightMarginVisible(VARIANT_TRUE);
    ed->SetRulerVisible(VARIANT_TRUE);
    ed->SetCaretPos(40);
    HWND memo = ::GetWindow(::GetWindow(host, GW_CHILD), GW_CHILD);
    SharedRes().SetMemoLexer(memo, dbSqlServer);
    ::SetFocus(memo);
    Pump();
    RECT r;
    ::GetClientRect(host, &r);
    ::MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&r), 2);
    const int rc = SaveScreenPng(out, r) ? 0 : 1;
    ed->Release();
    ::DestroyWindow(host);
    return rc;
}

const char* kBlockSample =
    "create procedure dbo.close_orders @since datetime\r\n"
    "as\r\n"
    "begin\r\n"
    "  update dbo.orders set state = 'closed'\r\n"
    "  where created < @since\r\n"
    "end\r\n"
    "go\r\n"
    "begin\r\n"
    "\tselect o.id, o.customer_id, o.created\r\n"
    "\tfrom dbo.orders o\r\n"
    "\twhere o.state = 'open'\r\n"
    "end\r\n"
    "select count(*) from dbo.orders\r\n";

// The screen's copy of a window, frame and all.
int ShootWindow(HWND w, const wchar_t* out) { return SaveWindowPng(out, w) ? 0 : 1; }

// A prepared memo in a host window running key commands, as a user would see it after them.
int ShootCommands(const wchar_t* out, bool complete) {
    if (!RegisterSynMemoClasses()) return 1;
    HWND host = ::CreateWindowExW(0, L"STATIC", L"memo", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 720,
                                  300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    RECT rc;
    ::GetClientRect(host, &rc);
    HWND memo =
        ::CreateWindowExW(WS_EX_CLIENTEDGE, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 0,
                          0, rc.right, rc.bottom, host, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    SharedRes().InitEditor(memo);
    SharedRes().SetMemoLexer(memo, dbSqlServer);
    const std::u16string w = Utf8ToUtf16(kBlockSample);
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
    ::SetFocus(memo);
    const auto at = [&](int line, int column) {
        ::SendMessageW(memo, EM_SETSEL, WPARAM(::SendMessageW(memo, EM_LINEINDEX, WPARAM(line), 0) + column),
                       LPARAM(::SendMessageW(memo, EM_LINEINDEX, WPARAM(line), 0) + column));
    };
    if (complete) {
        at(13, 0);
        ::SendMessageW(memo, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"select o.cr"));
        ExecMemoCommand(memo, ecCompleteWord);
    } else {
        for (int cmd : {ecToggleRuler, ecToggleGutter, ecToggleRightMargin, ecToggleCaretLine, ecToggleControlChars})
            ExecMemoCommand(memo, cmd);
        at(3, 2);
        ExecMemoCommand(memo, ecSetBookmark0 + 1);
        at(9, 1);
        ExecMemoCommand(memo, ecToggleBookmark);
        at(8, 1);
        ExecMemoCommand(memo, ecSetBookmark0 + 2);
        at(2, 0);
        ExecMemoCommand(memo, ecFoldCurrent); // the procedure's body folded
        at(8, 8);
        for (int cmd : {ecColSelDown, ecColSelDown, ecColSelRight, ecColSelRight, ecColSelRight, ecColSelRight})
            ExecMemoCommand(memo, cmd);
    }
    Pump();
    const int r = ShootWindow(host, out);
    ::DestroyWindow(host);
    return r;
}

} // namespace

} // namespace qv

using namespace qv;

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: memoshot OUT.png [SCRIPT.sql [dialect]]\n", stderr);
        return 2;
    }
    std::string text = kSample;
    const bool menuShot = argc >= 3 && std::wstring(argv[2]) == L"--menu";
    if (argc >= 3 && std::wstring(argv[2]) == L"--frame") {
        const int rc = ShootFrame(argv[1], text);
        return rc;
    }
    if (argc >= 3 && (std::wstring(argv[2]) == L"--commands" || std::wstring(argv[2]) == L"--complete")) {
        const int rc = ShootCommands(argv[1], std::wstring(argv[2]) == L"--complete");
        return rc;
    }
    if (argc >= 3 && (std::wstring(argv[2]) == L"--find" || std::wstring(argv[2]) == L"--replace")) {
        const int rc = ShootSearchForm(argv[1], std::wstring(argv[2]) == L"--replace");
        return rc;
    }
    if (argc >= 3 && !menuShot) {
        std::ifstream f(argv[2], std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        text = ss.str();
    }
    const TSqlDialect dialect = !menuShot && argc >= 4 ? TSqlDialect(_wtoi(argv[3])) : sdTSql;
    if (!RegisterSynMemoClasses()) return 1;
    HWND frame = ::CreateWindowExW(0, L"STATIC", L"memo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 720, 240, nullptr,
                                   nullptr, ::GetModuleHandleW(nullptr), nullptr);
    RECT rc;
    ::GetClientRect(frame, &rc);
    HWND memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE, 0, 0, rc.right, rc.bottom, frame,
                                  nullptr, ::GetModuleHandleW(nullptr), nullptr);
    SetMemoSqlLexer(memo, dialect);
    const std::u16string w = Utf8ToUtf16(text);
    ::SendMessageW(memo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()));
    ::SendMessageW(memo, EM_SETSEL, 40, 40);
    ::SetFocus(memo);
    Pump();
    if (menuShot) {
        gMenuShot = argv[1];
        SharedEditorMenu().InitEditor(memo);
        ::SendMessageW(memo, EM_SETSEL, 40, 52);
        ::SetTimer(nullptr, 0, 600, ShootMenu);
        ::SendMessageW(memo, WM_CONTEXTMENU, WPARAM(memo), MAKELPARAM(200, 90));
        ::DestroyWindow(frame);
        return gMenuRc;
    }
    // The memo's client area as it paints itself.
    ::GetClientRect(memo, &rc);
    HDC screen = ::GetDC(frame);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bmp = ::CreateCompatibleBitmap(screen, rc.right, rc.bottom);
    HGDIOBJ old = ::SelectObject(dc, bmp);
    ::PrintWindow(memo, dc, PW_CLIENTONLY);
    ::ReleaseDC(frame, screen);
    const int rcode = SavePng(argv[1], dc, rc.right, rc.bottom) ? 0 : 1;
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::DeleteObject(bmp);
    ::DestroyWindow(frame);
    return rcode;
}
