/*
 * Turns a text range counted in UTF-16 units into a pixel rectangle by asking Scintilla for
 * positions and points.
 */
#include "ui/synedit/win/MemoMarks.h"

#include "Scintilla.h"

namespace qv {

RECT MemoTextRect(HWND memo, int pos, int len) {
    const auto a = ::SendMessageW(memo, SCI_POSITIONRELATIVECODEUNITS, 0, pos);
    auto b = ::SendMessageW(memo, SCI_POSITIONRELATIVECODEUNITS, a, len);
    const auto line = ::SendMessageW(memo, SCI_LINEFROMPOSITION, a, 0);
    const auto lineEnd = ::SendMessageW(memo, SCI_GETLINEENDPOSITION, line, 0);
    // An end on a later line would give an x from that line, so the box stops at the first line's
    // end.
    if (b > lineEnd) b = lineEnd;
    RECT r;
    r.left = int(::SendMessageW(memo, SCI_POINTXFROMPOSITION, 0, a));
    r.top = int(::SendMessageW(memo, SCI_POINTYFROMPOSITION, 0, a));
    r.right = int(::SendMessageW(memo, SCI_POINTXFROMPOSITION, 0, b));
    r.bottom = r.top + int(::SendMessageW(memo, SCI_TEXTHEIGHT, line, 0));
    return r;
}

} // namespace qv
