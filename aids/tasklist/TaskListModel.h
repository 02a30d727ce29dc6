// What the task-list pane shows, read from the store: one node per file or database object
// with its tasks and bookmarks, the filter applied, unnumbered bookmarks given free digits, the
// texts and images of the tree's cells. No windows: win/TaskListPan draws it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "aids/tasklist/TaskStore.h"
#include "foundation/SysSeams.h"

namespace qv {

struct TtlItem {
    int line = 0, pos = 0, num = -1, iType = 0;
    std::wstring txt;
    TDateTime time = 0;
};

struct TtlObject {
    std::wstring path;   // file path, or the object's path as displayed
    std::wstring server; // the connection of an object
    int oType = 0;       // 0 a file, else the object's kind
    TDateTime time = 0;
    std::vector<TtlItem> items;
};

// "yyyyMMdd HHmmss" as a local date-time; 0 for any malformed text.
TDateTime ParseTaskTime(const std::wstring& text);
// A stored four-part object path ("srv"."Database"."dbo"."v") as the pane shows it
// (."dbo"."v", the Database part left out) and its connection.
std::wstring TaskObjectDisplayPath(const std::wstring& stored, std::wstring& server);
// Appends the elements of section whose items pass the filter (contains it, ignoring case).
void FillTreeSection(const pugi::xml_node& section, const std::wstring& filter, std::vector<TtlObject>& list);
// Both sections of an open store, files first.
std::vector<TtlObject> LoadTaskTree(TTaskStore& store, const std::wstring& filter);

// Cell texts: columns 0 "Description", 1 "Line", 2 "Time" (dates by the locale seam).
std::wstring TaskNodeText(const TtlObject& o, int column);
std::wstring TaskItemText(const TtlItem& i, int column);

// Images of the tree, in the order they are loaded into its image list.
enum TTaskImage { tiBm0 = 0, tiBm = 10, tiFile = 11, tiItem = 12, tiDbFirst = 13 };
int TaskNodeImage(const TtlObject& o);
int TaskItemImage(const TtlItem& i);

// The displayed path of an object without the characters a file name cannot hold, plus ".sql".
std::wstring TaskObjectFileName(const std::wstring& displayPath);

} // namespace qv
