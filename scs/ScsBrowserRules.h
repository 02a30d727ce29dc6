// What the repository browser and its windows decide from what is selected, as values: which of
// the browser's actions are enabled, the table warning before workspace files replace database
// tables, the questions of the undo and cleanup commands, and the texts of the commit, history
// and compare windows. The windows (scs/win/) read the selection into these records and act on
// the answers.
#pragma once
#include <string>
#include <vector>

#include "foundation/Kinds.h"
#include "scs/ScsRows.h"
#include "scs/ScsTypes.h"
#include "scs/ScsUi.h"

namespace qv {

// One selected node of the repository tree, as the rules read it.
struct TRepoSel {
    bool hasItem = true;
    bool isFile = false, isDbObject = false, isLocked = false, inProject = true;
    TSCSObjectLCStatus state = olc_exists;
    std::wstring path;
    bool hasLocal = true;          // RepToLocalPath is not empty
    bool localFolderExists = true; // for folders: the workspace folder is there
};
struct TRepoCtx {
    TSCSEngineType engine = scsSVN;
    std::wstring projectPath, url;
    std::vector<TRepoSel> sel;
};
enum TRepoAction {
    raGetLatest,
    raCheckOut,
    raCommit,
    raLock,
    raUnlock,
    raCompareToDb,
    raCompareToWs,
    raHistory,
    raShowDiff,
    raEdit,
    raDelete,
    raSetRoot,
    raCreateFolder,
    raCleanup,
    raUndo,
    raSchedule,
    raGitPush,
    raGitPull,
    raExport,
    raRefreshSelected,
    raRefresh
};
bool RepoActionEnabled(TRepoAction a, const TRepoCtx& c);
// Check Out is shown for Team Foundation and Perforce, Cleanup for Subversion and Perforce.
bool RepoActionVisible(TRepoAction a, TSCSEngineType engine);

// One selected node of the database tree.
struct TDbSel {
    TSCSDBNodeType node = nt_Object;
    TSCSObjectLCStatus state = olc_exists;
};
struct TDbCtx {
    TSCSEngineType engine = scsSVN;
    std::wstring projectPath;
    bool hasConnection = true;
    std::vector<TDbSel> sel;
};
enum TDbAction {
    daUpdateWsFromDb,
    daCommitToDb,
    daUpdateDbFromRepo,
    daUpdateRepoFromDb,
    daCompareToRepo,
    daCompareToWs,
    daDelete,
    daEdit,
    daShowDiff,
    daSchedule,
    daRescan,
    daUndo,
    daRefresh
};
bool DbActionEnabled(TDbAction a, const TDbCtx& c);

// "Group By Schemas": offered for a connection whose kind keeps objects in schemas (none of
// MySQL, Access, SQLite); on from the start for Oracle and DB2, whose objects mostly live in
// many schemas.
bool GroupBySchemasEnabled(bool hasConnection, TDbType kind);
bool GroupBySchemasAtStart(TDbType kind);

// "3-way Merge...": a merge tool must be set; then the tree with the keyboard focus decides:
// one node selected there, an object in the database tree or a database object in the
// repository tree. Anything else (no focus, other counts) is disabled.
enum TMergeFocus { mfNone, mfDb, mfRepo };
bool MergeEnabled(bool hasMergeTool, TMergeFocus focus, std::size_t selected, bool selectedIsObject);

// The question before workspace files replace existing tables: the delimited names of the
// checked records that are tables in the database (a list over 200 characters ends in "...");
// empty when no such table is among them.
std::wstring TableDropWarning(const std::vector<TFileInfoRecord>& files);

// The database Undo's question for an object in its state (olc_modified: the workspace file is
// overwritten from the database; olc_modifiedDB: the object from its file), with the table
// warning added for a table the undo would drop and create again.
std::wstring DbUndoQuestion(TSCSObjectLCStatus state, const std::wstring& lcPath, const std::wstring& name,
                            bool existingTable, const std::wstring& delimName);
// A history row's revision: a Git commit in upper-case hexadecimal of seven digits at least
// (from its id's text, never a number), another system's number in decimal.
std::wstring HistoryRevisionText(bool git, int32_t revision, const std::wstring& revId);
// A Subversion history path made relative to the project URL (the leading folders the URL
// ends with, and the separators after them, taken off).
std::wstring RelativeToURL(const std::wstring& path, const std::wstring& url);
// The status text of a compare window row of its kind.
std::wstring CompareStatusText(TSCSCompareKind kind, const TSCSCompareItem& it);
// Whether a compare window row offers "Show Differences" and "Show History".
bool CompareCanShowDiff(TSCSCompareKind kind, const TSCSCompareItem& it);
bool CompareCanShowHistory(const TSCSCompareItem& it);

// ---- dragging and dropping in the browser's trees ----
// Where the drag in progress started: outside the browser (the shell, another program), the
// database tree or the repository tree.
enum TScsDragFrom : uint8_t { dfOutside = 0, dfDbTree = 1, dfRepoTree = 2 };
// Where a drop lands by the node under the mouse (no node: nowhere).
enum TScsDropMode : uint8_t { sdmNowhere, sdmAbove, sdmOnto, sdmBelow };
// A tree item as the drop rules read it: its "/"-separated path, its parent's path and name.
struct TDropItem {
    bool has = false;
    std::wstring path, name, parentPath, parentName;
    bool leaf = false;             // a repository file or a database object
    bool typeFolder = false;       // database tree: a type folder node
    TSCSObjectType kind = ot_none; // database tree: the item's object kind
};
struct TDropCtx {
    bool ontoDb = false; // the tree under the mouse
    TScsDragFrom from = dfOutside;
    TScsDropMode mode = sdmNowhere;
    TDropItem target; // the item of the node under the mouse
    TDropItem first;  // the first selected item of the tree the drag came from
    std::wstring projectPath;
    bool offersFiles = false; // a drag from outside offers a file list in global memory
};
// Whether the drop may happen. From the other tree only onto the folder that matches the dragged
// item's own (the database path is the repository path less the project path), or among that
// folder's children; within a tree or from outside only onto a type folder of tables, views,
// procedures, functions, types or packages: from outside when files are offered, a database
// object onto another type folder of its kind, a repository file onto another folder of its
// folder's name.
bool ScsDropAccepted(const TDropCtx& c);
// Whether a dropped file is taken into a workspace folder: its extension is "sql" in any case.
bool ScsDroppedFileTaken(const std::wstring& file);
// The text handed out for dragged files, in their order: per file "-- " + the file, a blank
// line and its text, then a blank line and the batch delimiter when there is one; the pieces
// joined by blank lines (CR LF line ends).
std::wstring ScsDragText(const std::vector<std::pair<std::wstring, std::wstring>>& fileTexts,
                         const std::wstring& batchDelim);

// The scheduled repository update's operations in the dialog's order: caption and the job line's
// key (first letter the source, second the target: r repository, d database, w workspace).
struct TScsScheduleOp {
    const wchar_t* caption;
    const wchar_t* code;
};
extern const TScsScheduleOp kScsScheduleOps[6];
// The job text of a scheduled repository update: the project setting, the operation with the
// database-tree paths joined by ";" (names hold no ";": it is encoded in them), the assistant
// settings and, when one is chosen, the connection; lines joined by CR LF.
std::wstring ScsScheduleJobText(const std::wstring& project, const std::wstring& code,
                                const std::vector<std::wstring>& paths, const std::wstring& assist,
                                const std::wstring& conn);

} // namespace qv
