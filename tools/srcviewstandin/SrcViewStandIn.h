// Stand-in for a host's source view behind an "ATL:" window: an ISourceView4 object whose
// method table answers at the places the adapter uses (text, caret, selection, line height,
// coordinates, scrolling) and a text object answering at its places 7, 26, 32 and 36. The
// text is lines joined by LF; positions are (column, line).
#pragma once
#include <windows.h>
#include <unknwn.h>

#include <string>
#include <vector>

namespace qv {

struct TSrcViewStandIn {
    void** vtbl; // the interface: first field of the object
    long refs = 1;
    std::vector<std::wstring> lines{L""};
    long caretCol = 0, caretLine = 0;
    bool hasSel = false;
    long selSC = 0, selSL = 0, selEC = 0, selEL = 0;
    long topLine = 0, lineHeight = 14;
    std::vector<int> placesCalled;
    struct TTextObj {
        void** vtbl;
        TSrcViewStandIn* owner;
    } text;

    TSrcViewStandIn();
    IUnknown* Intf() { return reinterpret_cast<IUnknown*>(this); }
    void SetText(const std::wstring& t);
    std::wstring Text() const;
};

} // namespace qv
