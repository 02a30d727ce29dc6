// The tree frame's "Menu": its items decided as plain values from the tree's state (what is
// checked, enabled and which kind items exist) and what choosing one does to the tree. The
// frame (win/DbTreeFrame) only turns the items into a popup menu and hands the choice back.
#pragma once
#include "explorer/DbTree.h"

#include <string>
#include <vector>

namespace qv {

enum TDbTreeMenuCmd {
    tmcNone,             // a separator or a submenu
    tmcSelectInSchema,   // tag 100: check every object of the selection's schema; tag = a kind: of that kind
    tmcUnselectInSchema, // tag 101
    tmcUnselectAll,
    tmcCollapseAll,
    tmcFilterStyle, // tag = the method
    tmcShowSystem,
    tmcShowFolders,
    tmcShowComments,
    tmcShowHints,
    tmcShowEmptySchema
};

struct TDbTreeMenuItem {
    std::wstring caption; // "-" for a separator
    TDbTreeMenuCmd cmd = tmcNone;
    int tag = 0;
    bool checked = false, enabled = true;
    std::vector<TDbTreeMenuItem> sub;
};

// "Select All Tables in Current Schema": the kind's lower-case name with its first letter and
// the letter after its first blank in upper case, and a plain "s".
std::wstring DbTreeSelectKindCaption(TObjType t);
// The menu as it opens: inSchema tells whether the first selected node lies in a schema (the
// schema items are enabled only then); the per-kind items exist when the tree's kinds hold two
// or more of login to trigger, in ascending kind order, after a separator.
std::vector<TDbTreeMenuItem> DbTreeMenuItems(const TDbTreeModel& tree, bool inSchema);
// Carries out a chosen item on the tree for the first selected node (nullptr: none).
void RunDbTreeMenuItem(TDbTreeModel& tree, TVirtualTree& nodes, const TDbTreeMenuItem& item, PVirtualNode selected);

} // namespace qv
