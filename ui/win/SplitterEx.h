// The splitter of the product's forms: the forms layer's splitter painted with a grip of five
// dots in its middle, so users see where to drag. Forms convert their plain splitters with one
// call after they are made (the base form's set-up does it).
#pragma once
#include <windows.h>

#include "ui/vcl/win/ExtCtrls.h"

namespace qv {

class TSplitterEx : public TSplitter {
    QV_CLASS(TSplitterEx, TSplitter)
public:
    explicit TSplitterEx(TComponent* owner) : TSplitter(owner) {}

protected:
    void Paint(HDC dc, const RECT& client) override;
};

// Every component owned by form whose class is exactly TSplitter (not a descendant, which
// keeps its own painting) becomes a TSplitterEx in its place: the same name, parent, bounds,
// alignment, anchors, colour, visibility, hint, tag, minimum size and OnMoved, at the same
// place among the parent's aligned controls. The old objects are freed: a form that keeps
// pointers to its splitters takes them again by name afterwards. Returns how many were converted.
int UseSplitterEx(TComponent* form);

} // namespace qv
