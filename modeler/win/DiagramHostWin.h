// The modeler's diagrams in a window: the host that gives each diagram control of a model a
// window (a diagram view filling the host's client area, hidden until the editor shows it), and
// the process's set-up for painting diagrams through GDI+.
#pragma once
#include "modeler/DatabaseModelEx.h"

namespace qv {

class TWinControl;
class TDiagramView;

class TDiagramHostWin : public TDiagramHost {
public:
    explicit TDiagramHostWin(TWinControl* host) : FHost(host) {}
    void PlaceDiagram(TatDiagramEx& control) override;
    TWinControl* Host() const { return FHost; }

private:
    TWinControl* FHost;
};

// The window of a diagram control placed by a TDiagramHostWin; nullptr for one without.
TDiagramView* DiagramViewOf(TatDiagramEx& control);

// GDI+ text measuring and picture reading, then the diagram globals; once per process.
void InitModelerWin();

} // namespace qv
