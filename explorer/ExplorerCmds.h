// The explorer pane's object commands as plain values: the ids of its own entries, the popup
// menu built from the selection (sections by node kind, folder and object type, the common
// tail, "Hide/Show"), the text a drag into the editor inserts and where, and the command object
// (`TOECommand`) that hands an object command to `ExecOECommand`. The pane (win/DBExplorerPan)
// turns the items into a menu and the gestures into these calls.
#pragma once
#include "assist/cache/CacheRows.h"
#include "explorer/DbTree.h"
#include "foundation/prefs/PrefTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qv {

class TAssistManager;
class TEditCtrl;

// The explorer's own command ids.
enum : int {
    cmdExplEdit = 100,
    cmdExplLinkFiles = 101,
    cmdExplRemoveFile = 102,
    cmdExplOpenFile = 103,
    cmdExplLoadFile = 104,
    cmdExplExecuteFile = 105,
    cmdExplDrop = 106,
    cmdExplExecute = 107,
    cmdExplUpdateStatistics = 108,
    cmdExplRefresh = 240,
    cmdExplPin = 241,
    cmdExplShowSystem = 242,
    cmdExplShowHints = 243,
    cmdExplShowScsStatus = 244,
    cmdExplShowFolders = 245,
    cmdExplShowTypes = 246,
    cmdExplShowFiles = 247,
    cmdExplShowExtProps = 248,
    cmdExplShowAdvObjects = 249,
    cmdExplAutoRefresh = 250
};
// Script extensions in the menu: a command unit's entry is kExtCommandBit + its place in
// TOEMenuInput::extCommands; "Properties..." runs the alter unit, "New..." a create unit.
constexpr int kExtCommandBit = 1 << 25;
enum : int { cmdExplExtProperties = 109, cmdExplExtNew = 110 };
// Copy-SQL ids: bit 24, the statement kind in the low 16 bits, the style number in bits 16-23.
constexpr int kCopySqlBit = 1 << 24;
enum TCopySqlKind : int { cskSelect = 256, cskInsert = 512, cskUpdate = 768, cskDelete = 1024, cskExecute = 1280 };
// A folder index standing for "no folder".
constexpr uint32_t kNoFolder = 4294967295u;
// The tree option bit a Hide/Show id toggles (242..249), -1 for any other id.
int ExplOptionBit(int id);

// ---- The selection as the menu sees it ----
struct TOESelection {
    bool any = false; // a node is selected
    TdbeNodeType nodeKind = dbeFolder;
    uint32_t folder = kNoFolder; // a folder node's index; 19 with nothing or a file selected
    TObjType type = otNone;      // a synonym resolved to its target's kind; a table trigger otTrigger
    bool synonym = false;        // type comes from a synonym's referenced object
    bool packageMember = false;  // an Oracle routine inside a package
    TObjType ownerType = otNone; // a column's or parameter's owner (type is then a data type)
    std::wstring typeWord;       // "Synonym", else the kind's name with its first letter upper-cased
};
// Classifies the first selected node of the tree. The synonym lookup uses the manager's cache.
TOESelection ClassifyOESelection(TDbTreeModel& tree, PVirtualNode node);
// The type word of a selection's object kind ("Table", "Materialized view", "?" for none).
std::wstring OETypeWord(TObjType t, bool synonym);

// ---- Script extensions ----
// What the extension manager is asked for a selection: the context object's type name and the
// type names of what its folder holds.
struct TOEExtContext {
    std::wstring ctxType, subTypes;
};
TOEExtContext OEExtContext(TDbTreeModel& tree, PVirtualNode node);
// One extension unit that applies: its command name ("Sub|Entry" places a command in a
// submenu), its object type and the caller's handle of it.
struct TOEExtUnit {
    std::wstring cmdName, objType;
    const void* unit = nullptr;
};
// "New " + the object type with each word capitalised + "..." ("New Foreign Key...").
std::wstring OENewCaption(const std::wstring& objType);

// ---- The popup menu ----
struct TOEMenuItem {
    std::wstring caption;  // "-" a separator
    int id = 0;            // 0 for a separator or a submenu
    int image = -1;        // in the shared command pictures (ilCmds), or see scsImages
    std::wstring shortcut; // "F2", "Del", "Ins" or empty
    bool checked = false, enabled = true, isDefault = false;
    std::vector<TOEMenuItem> sub;
    bool scsImages = false; // the entries of sub index the source-control pictures (ilScs)
};
struct TOEMenuInput {
    TOESelection sel;
    TDbType dbType = dbPostgre;
    TqvDBTreeOptions options = 0;
    // The Hide/Show option values of the assistance preference, by tree bit (poNo .. poNever);
    // bit 7 counts only when advQuery (a version-selected object query exists).
    TDBExplOption opt[8] = {poNo, poYes, poYes, poNo, poNo, poNo, poNo, poNo};
    bool advQuery = false;
    bool renameSchemaAllowed = true; // the target's state of 60980 is not 3
    // The target's command state (0 enabled); unset: every command enabled.
    std::function<int(int id)> cmdState;
    // Whether a DROP statement exists for the selection and statistics for the kind (unset: no).
    std::function<bool()> canDrop, canUpdateStats;
    // The enabled copy-SQL styles' captions (bits 16-23 of a copy id: position + 1).
    std::vector<std::wstring> copySqlStyles;
    // The enabled bulk code templates of the connection's kind, in the options' order: caption,
    // position in the options' list (the id's high word) and the object kinds each is for.
    struct TBulk {
        std::wstring caption;
        int index = 0;
        TObjSet kinds = 0;
    };
    std::vector<TBulk> bulks;
    // The script extensions that apply: command units (at the top), whether an alter unit
    // exists ("Properties...") and the create units ("New...").
    std::vector<TOEExtUnit> extCommands, extCreate;
    bool extAlter = false;
};
std::vector<TOEMenuItem> BuildOEMenu(const TOEMenuInput& in);
// The entry with the id anywhere in the items (nullptr: none), for tests and accelerators.
const TOEMenuItem* FindOEMenuItem(const std::vector<TOEMenuItem>& items, int id);

// ---- Dragging objects into the editor ----
// Where the text goes, from the characters before (a) and after (b) the caret: replace the whole
// qualified word, replace the name part beside a dot (and do not qualify), or insert with the
// prefix and suffix.
struct TDropPlan {
    bool replaceWord = false, replaceNamePart = false;
    std::wstring prefix, suffix;
};
TDropPlan PlanDrop(wchar_t a, wchar_t b, bool aSepar, bool bSepar);
// Carries out the drop at the editor's caret: the word or name part deleted, then prefix, the
// text (text(qualify)) and suffix written. False when the caret's line cannot be read or the
// text is empty (nothing changes).
bool DropAtCaret(TEditCtrl& ec, const std::function<std::wstring(bool qualify)>& text);
// The text a node gives a drop: an object's quoted name (qualified as the editor's context needs
// when qualify, a package member behind its package), a folder's children joined by ", ", a table
// sub-object's name, a linked file's text.
std::wstring ExplorerDropText(TDbTreeModel& tree, PVirtualNode node, bool qualify);

// ---- Object commands ----
// What a command handler asks of its caller; the explorer implements it with TOECommand.
class IOECommand {
public:
    virtual ~IOECommand() = default;
    virtual int GetInfo(std::wstring& info) = 0;
    // 0 server, 1 database, 2 schema, 3 object, 4 sub-object, 5 the folder's kind word.
    virtual int GetName(int index, std::wstring& name) = 0;
    virtual int GetCmd(int& id) = 0;
    virtual int ShowResult(const std::wstring& text, bool isSql) = 0;
    virtual int OpenFile(const std::wstring& path) = 0;
};

class TOECommand : public IOECommand {
public:
    // A synonym's request is retargeted to its referenced object, except for drop, rename,
    // dependencies and references, which act on the synonym.
    TOECommand(TAssistManager* am, int cmd, PCacheObject obj, uint32_t folder);
    int GetInfo(std::wstring& info) override;
    int GetName(int index, std::wstring& name) override;
    int GetCmd(int& id) override;
    int ShowResult(const std::wstring& text, bool isSql) override;
    int OpenFile(const std::wstring& path) override;
    TAssistManager* GetAssistMng() const { return am; }
    TAssistData& Request() { return ad; }
    bool Resolved() const { return resolved; }
    PCacheObject Object() const { return pObj; }
    uint32_t Folder() const { return iFolder; }
    // The objects the command works on besides its own ("schema.object", "schema.*", "*"): the
    // pane's selection for the export commands.
    std::vector<std::wstring> objects;

private:
    TAssistManager* am;
    int iCmd;
    PCacheObject pObj;
    TAssistData ad;
    uint32_t iFolder;
    bool resolved = false;
};

// The library's object-command entry. The export commands (60946, 60948, 61035) open the export
// dialog of the manager's target with the command's objects checked; the object commands the
// target runs (60903 DDL, 60921 data, 61041 information, 60983 ...) go to the manager's
// ExecuteQVCommand. False when nothing could run; an exception is reported as
// "Error OE Command Execution #<id>" with its text (errorText gets it too).
bool ExecOECommand(TOECommand& cmd, std::wstring* errorText = nullptr);
// The names the export dialog preselects for the selected nodes of an explorer tree.
std::vector<std::wstring> ExplorerExportNames(TDbTreeModel& tree);

} // namespace qv
