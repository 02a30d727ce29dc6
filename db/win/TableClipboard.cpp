// Registration of the grid's clipboard marker format.
#include "db/win/TableClipboard.h"

#include <windows.h>

namespace qv {

unsigned TableValuesClipboardFormat() {
    // A registered name maps to the same id in every process of the session, so a paste in
    // another editor window sees the marker of a copy made here.
    static const unsigned id = ::RegisterClipboardFormatW(L"Quorvane table values");
    return id;
}

} // namespace qv
