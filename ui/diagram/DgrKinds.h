// The registry of control kinds a diagram's palette offers: an id, a caption, the class it
// makes, a category and a 24 x 24 glyph. A control made as a kind keeps its id (DControlID), so a
// kind can name what the control shows (the data-flow pictures do).
#pragma once
#include <string>
#include <vector>

#include "ui/PanCanvas.h"
#include "ui/rtti/Rtti.h"

namespace qv {

struct TDControlKind {
    std::wstring id, caption, category;
    const TClassInfo* cls = nullptr;
    TPixmap glyph;
    bool useGlyph = false;
};

class TDiagramKinds {
public:
    // A kind with an id already there is added again (the registry keeps both; Find gives the first).
    static void Register(TDControlKind kind);
    static const TDControlKind* Find(const std::wstring& id); // ignoring case
    static std::vector<const TDControlKind*> InCategory(const std::wstring& category);
    static const std::vector<TDControlKind>& All();
    // Forgets the kinds of a category (tests, a folder read again).
    static void Unregister(const std::wstring& category);
};

} // namespace qv
