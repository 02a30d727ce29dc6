#include "datatools/win/LogMemoWin.h"

#include <richedit.h>

#include "ui/win/RichMenuWin.h"

namespace qv {

void TRichEditLogMemo::SetUp() {
    HWND h = FMemo->Handle();
    // The selection stays visible without the focus.
    ::SendMessageW(h, EM_SETOPTIONS, ECOOP_OR, ECO_NOHIDESEL);
    if (!FMenu) {
        AttachRichMenu(h, true);
        FMenu = true;
    }
}

void TRichEditLogMemo::LeaveFocus() {
    HWND h = FMemo->Handle();
    if (::GetFocus() != h) return;
    if (TCustomForm* f = FMemo->ParentForm()) {
        if (f->ActiveControl() == FMemo) f->SetActiveControl(nullptr);
        ::SetFocus(f->Handle());
    } else {
        ::SetFocus(nullptr);
    }
    FMemo->SetTabStop(true);
}

bool TRichEditLogMemo::Empty() { return ::GetWindowTextLengthW(FMemo->Handle()) == 0; }

void TRichEditLogMemo::DeleteLastLine() {
    HWND h = FMemo->Handle();
    const LRESULT lines = ::SendMessageW(h, EM_GETLINECOUNT, 0, 0);
    const LRESULT start = ::SendMessageW(h, EM_LINEINDEX, WPARAM(lines - 1), 0);
    GETTEXTLENGTHEX len{GTL_NUMCHARS, 1200};
    const LRESULT end = ::SendMessageW(h, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len), 0);
    ::SendMessageW(h, EM_SETSEL, WPARAM(start), LPARAM(end));
    ::SendMessageW(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
}

void TRichEditLogMemo::Append(const std::wstring& text, TColor color, unsigned styles) {
    HWND h = FMemo->Handle();
    GETTEXTLENGTHEX len{GTL_NUMCHARS, 1200};
    const LRESULT end = ::SendMessageW(h, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len), 0);
    ::SendMessageW(h, EM_SETSEL, WPARAM(end), LPARAM(end));
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    cf.crTextColor = COLORREF(color);
    cf.dwEffects = (styles & 1 ? CFE_BOLD : 0) | (styles & 2 ? CFE_ITALIC : 0) | (styles & 4 ? CFE_UNDERLINE : 0) |
                   (styles & 8 ? CFE_STRIKEOUT : 0);
    ::SendMessageW(h, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    ::SendMessageW(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(h, EM_SCROLLCARET, 0, 0);
}

void TRichEditLogMemo::Clear() { ::SetWindowTextW(FMemo->Handle(), L""); }

} // namespace qv
