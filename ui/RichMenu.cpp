/*
 * A fixed table of an edit's menu items, and a switch on an item's tag that turns the edit's state
 * into visible and enabled flags.
 */
#include "ui/RichMenu.h"

namespace qv {

const TRichMenuItem richMenuItems[richMenuCount] = {
    {1, L"Undo", L"Ctrl+Z"},  {0, L"-", nullptr},      {2, L"Cut", L"Ctrl+X"}, {3, L"Copy", L"Ctrl+C"},
    {4, L"Paste", L"Ctrl+V"}, {5, L"Delete", nullptr}, {5, L"-", nullptr},     {6, L"Select All", L"Ctrl+A"},
};

TRichMenuState RichMenuItemState(const TRichMenuItem& it, bool r, bool s, bool u, bool n) {
    // Tag 0, the first separator, takes the default and shows whatever the flags are.
    switch (it.tag) {
        case 1:
            return {!r, u};
        case 2:
        case 5:
            return {!r, s};
        case 3:
            return {true, s};
        case 4:
            return {!r, true};
        case 6:
            return {true, n};
        default:
            return {true, true};
    }
}

} // namespace qv
