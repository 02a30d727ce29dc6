// The base of docked panes that hold data a user may save: messages, result sets, plans. Its two
// operations are what the data panes' shared commands ask of a pane: write the data to a file
// in a format (0 the pane's own, 1 text, 2 XML, 3 CSV, 4 JSON) and name the pane's kind of tool.
#pragma once
#include <string>

#include "ui/win/DockablePan.h"

namespace qv {

class TDockableDataPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    // False when the pane cannot write that format or the file cannot be written.
    virtual bool SaveData(const std::wstring& fileName, int format) {
        (void)fileName;
        (void)format;
        return false;
    }
    // The kind of tool for the user's commands of data panes (0: none).
    virtual int GetToolType() { return 0; }
};

} // namespace qv
