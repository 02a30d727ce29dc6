#include "modeler/win/DiagramHostWin.h"

#include "modeler/DgrDrawHelper.h"
#include "modeler/DiagramEx.h"
#include "ui/diagram/win/DgrGdiPlus.h"
#include "ui/diagram/win/DiagramView.h"

namespace qv {

void TDiagramHostWin::PlaceDiagram(TatDiagramEx& control) {
    auto* view = new TDiagramView(nullptr);
    view->SetName(L"dgr" + std::to_wstring(reinterpret_cast<std::uintptr_t>(&control) & 0xFFFFFF));
    view->SetVisible(false);
    view->SetParent(FHost);
    view->SetAlign(alClient);
    view->SetScene(&control, true);
}

TDiagramView* DiagramViewOf(TatDiagramEx& control) { return dynamic_cast<TDiagramView*>(&control.Site()); }

void InitModelerWin() {
    static bool done = false;
    if (done) return;
    done = true;
    InstallDiagramWin32();
    InitDiagramGlobals();
}

} // namespace qv
