/*
 * Thin wrappers that each turn one request into Scintilla messages and keep no state here; what
 * they set lives in the memo window itself. Lines count from 0 and positions are Scintilla's own,
 * not UTF-16 units. A marker or indicator number is defined first and then put on lines or ranges.
 */
#include "ui/synedit/win/MemoMarkers.h"

#include "Scintilla.h"

namespace qv {

void SetMemoReadOnly(HWND memo, bool on) { ::SendMessageW(memo, SCI_SETREADONLY, on ? 1 : 0, 0); }

bool MemoReadOnly(HWND memo) { return ::SendMessageW(memo, SCI_GETREADONLY, 0, 0) != 0; }

std::intptr_t MemoLength(HWND memo) { return std::intptr_t(::SendMessageW(memo, SCI_GETLENGTH, 0, 0)); }

void SetMemoOwnPopupOff(HWND memo) { ::SendMessageW(memo, SCI_USEPOPUP, SC_POPUP_NEVER, 0); }

// A COLORREF goes through unchanged because Scintilla keeps its colours in the same byte order,
// red lowest.
void DefineMemoLineMarker(HWND memo, int marker, COLORREF back) {
    ::SendMessageW(memo, SCI_MARKERDEFINE, WPARAM(marker), SC_MARK_BACKGROUND);
    ::SendMessageW(memo, SCI_MARKERSETBACK, WPARAM(marker), LPARAM(back));
}

void AddMemoLineMarker(HWND memo, int line, int marker) {
    ::SendMessageW(memo, SCI_MARKERADD, WPARAM(line), LPARAM(marker));
}

void ClearMemoLineMarkers(HWND memo, int marker) { ::SendMessageW(memo, SCI_MARKERDELETEALL, WPARAM(marker), 0); }

void DefineMemoBoxIndicator(HWND memo, int indicator, COLORREF fore, int alpha, int outlineAlpha) {
    ::SendMessageW(memo, SCI_INDICSETSTYLE, WPARAM(indicator), INDIC_STRAIGHTBOX);
    ::SendMessageW(memo, SCI_INDICSETFORE, WPARAM(indicator), LPARAM(fore));
    ::SendMessageW(memo, SCI_INDICSETALPHA, WPARAM(indicator), LPARAM(alpha));
    ::SendMessageW(memo, SCI_INDICSETOUTLINEALPHA, WPARAM(indicator), LPARAM(outlineAlpha));
    ::SendMessageW(memo, SCI_INDICSETUNDER, WPARAM(indicator), 1);
}

// Fill and clear act on the memo's current indicator, so it is set first; otherwise the range
// would go to whichever indicator was used last.
void FillMemoIndicator(HWND memo, int indicator, std::intptr_t pos, std::intptr_t len) {
    ::SendMessageW(memo, SCI_SETINDICATORCURRENT, WPARAM(indicator), 0);
    ::SendMessageW(memo, SCI_INDICATORFILLRANGE, WPARAM(pos), LPARAM(len));
}

void ClearMemoIndicator(HWND memo, int indicator, std::intptr_t pos, std::intptr_t len) {
    ::SendMessageW(memo, SCI_SETINDICATORCURRENT, WPARAM(indicator), 0);
    ::SendMessageW(memo, SCI_INDICATORCLEARRANGE, WPARAM(pos), LPARAM(len));
}

void MemoGotoPos(HWND memo, std::intptr_t pos) { ::SendMessageW(memo, SCI_GOTOPOS, WPARAM(pos), 0); }

void MemoGotoLine(HWND memo, int line) {
    ::SendMessageW(memo, SCI_GOTOLINE, WPARAM(line), 0);
    ::SendMessageW(memo, SCI_SCROLLCARET, 0, 0);
}

// from becomes the anchor and to the caret, so from 9, to 4 selects the same text as 4, 9 with the
// caret at its front.
void SetMemoSelection(HWND memo, std::intptr_t from, std::intptr_t to) {
    ::SendMessageW(memo, SCI_SETSEL, WPARAM(from), LPARAM(to));
}

void MemoCopy(HWND memo) { ::SendMessageW(memo, SCI_COPY, 0, 0); }

void MemoSelectAll(HWND memo) { ::SendMessageW(memo, SCI_SELECTALL, 0, 0); }

} // namespace qv
