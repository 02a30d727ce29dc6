/*
 * Builds the tree's popup menu as plain values and applies a chosen entry back to the tree. The
 * builder reads the tree's kinds, filter style and options and packs a command and a tag into the
 * entries; the runner needs just that pair and the selected node to act. Nothing is kept between
 * the two calls, so the check marks are a snapshot and a menu has to be built again to show a
 * change.
 */
#include "explorer/DbTreeMenu.h"

#include "db/DbHelpers.h"
#include "foundation/TextRules.h"

namespace qv {

std::wstring DbTreeSelectKindCaption(TObjType t) {
    // A name "table function" gives "Select All Table Functions in Current Schema". A third word
    // would keep its lower case, and a blank at the very end is left alone because no letter
    // follows it.
    std::wstring name = ObjTypeName(t);
    if (!name.empty()) name[0] = AsciiUpper(name[0]);
    const std::size_t blank = name.find(L' ');
    if (blank != std::wstring::npos && blank + 1 < name.size()) name[blank + 1] = AsciiUpper(name[blank + 1]);
    return L"Select All " + name + L"s in Current Schema";
}

std::vector<TDbTreeMenuItem> DbTreeMenuItems(const TDbTreeModel& tree, bool inSchema) {
    std::vector<TDbTreeMenuItem> m;
    // The reference returned points into m and lasts only until the next add, which may move the
    // items. Callers therefore set fields on it at once or fill its sub list before adding again.
    auto add = [&m](std::wstring caption, TDbTreeMenuCmd cmd, int tag = 0) -> TDbTreeMenuItem& {
        TDbTreeMenuItem it;
        it.caption = std::move(caption);
        it.cmd = cmd;
        it.tag = tag;
        m.push_back(std::move(it));
        return m.back();
    };
    // Tags 100 and 101 mean "no particular kind": the runner turns a tag from 100 up into otNone.
    // A kind used as a tag below must stay under 100.
    add(L"Select All in Current Schema", tmcSelectInSchema, 100).enabled = inSchema;
    add(L"Unselect All in Current Schema", tmcUnselectInSchema, 101).enabled = inSchema;
    std::vector<TObjType> kinds;
    for (int k = otLogin; k <= otTrigger; ++k)
        if (tree.ObjectTypes() & ObjBit(static_cast<TObjType>(k))) kinds.push_back(static_cast<TObjType>(k));
    // The separator is added together with the kind entries, so with fewer than two kinds no
    // second separator stands next to the one that follows.
    if (kinds.size() >= 2) {
        add(L"-", tmcNone);
        for (TObjType k : kinds) add(DbTreeSelectKindCaption(k), tmcSelectInSchema, k).enabled = inSchema;
    }
    add(L"-", tmcNone);
    add(L"Unselect All", tmcUnselectAll);
    add(L"Collapse All", tmcCollapseAll);
    add(L"-", tmcNone);
    TDbTreeMenuItem& styles = add(L"Name Matching Method", tmcNone);
    for (int s : {dfsStartsWith, dfsContains, dfsContainsBest, dfsAbbrev, dfsAbbrevBest}) {
        TDbTreeMenuItem it;
        it.caption = DbTreeFilterCaption(s);
        it.cmd = tmcFilterStyle;
        it.tag = s;
        it.checked = tree.FilterStyle() == s;
        styles.sub.push_back(std::move(it));
    }
    TDbTreeMenuItem& show = add(L"Hide/Show", tmcNone);
    // The last row is inverted: the tree stores "hide", the caption says "show", so the check mark
    // is the negated flag.
    const struct {
        const wchar_t* caption;
        TDbTreeMenuCmd cmd;
        bool on;
    } toggles[] = {
        {L"Show System Objects", tmcShowSystem, tree.HasOption(dtoShowSystem)},
        {L"Show Folders", tmcShowFolders, tree.HasOption(dtoFolders)},
        {L"Show Comments", tmcShowComments, tree.HasOption(dtoComments)},
        {L"Show Hints", tmcShowHints, tree.HasOption(dtoShowHints)},
        {L"Show Empty Schema", tmcShowEmptySchema, !tree.HideEmptySchema()},
    };
    for (const auto& t : toggles) {
        TDbTreeMenuItem it;
        it.caption = t.caption;
        it.cmd = t.cmd;
        it.checked = t.on;
        show.sub.push_back(std::move(it));
    }
    return m;
}

void RunDbTreeMenuItem(TDbTreeModel& tree, TVirtualTree& nodes, const TDbTreeMenuItem& item, PVirtualNode selected) {
    switch (item.cmd) {
        case tmcSelectInSchema:
        case tmcUnselectInSchema:
            // A selection outside a schema, or none, leaves the tree unchanged, even if the entry
            // was enabled when the menu opened.
            if (PVirtualNode sch = tree.GetSchemaNode(selected))
                tree.CheckObjectsBelow(sch, item.cmd == tmcSelectInSchema,
                                       item.tag >= 100 ? otNone : static_cast<TObjType>(item.tag));
            break;
        case tmcUnselectAll:
            tree.UncheckAll();
            break;
        case tmcCollapseAll:
            nodes.FullCollapse();
            break;
        case tmcFilterStyle:
            tree.SetFilterStyle(item.tag);
            break;
        case tmcShowSystem:
            tree.ToggleOption(dtoShowSystem);
            break;
        case tmcShowFolders:
            tree.ToggleOption(dtoFolders);
            break;
        case tmcShowComments:
            tree.ToggleOption(dtoComments);
            break;
        case tmcShowHints:
            tree.ToggleOption(dtoShowHints);
            break;
        case tmcShowEmptySchema:
            tree.SetHideEmptySchema(!tree.HideEmptySchema());
            break;
        case tmcNone:
            break;
    }
}

} // namespace qv
