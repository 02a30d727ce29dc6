// The database object tree: the catalogue a completion manager has cached for its connection
// (databases, schemas, objects in folders, columns and arguments), loaded level by level the first
// time a node is expanded, and shown through a virtual tree model. The model decides what each
// level holds, the folders, the name filter and its five methods, sorting, names and "|" paths,
// the expansion, selection and checks kept across rebuilds, and when the tree no longer matches
// its cache; the window (win/DbTreeFrame) only draws it and forwards gestures.
//
// The window thread never waits on the server through the tree: a level is never loaded while
// the manager's background worker holds the connection (the expansion is refused and the node
// stays expandable), and filtering and sorting touch loaded nodes only.
#pragma once
#include "assist/cache/CachePrefs.h"
#include "assist/cache/CacheRows.h"
#include "explorer/DbTreeFilter.h"
#include "ui/vtv/VirtualTree.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv {

class TAssistManager;
class TFileAssocManager;
class TAssistPref;
struct TCommentTarget;

// What a tree is for: the explorer of one connection (objects expand into columns and
// arguments; databases at the top), several connections, or a picker of objects (objects are
// leaves; the current database's schemas at the top).
enum TDbTreeKind { dtkDBExplorer, dtkMutliServer, dtkDBObjects };

// Options, bit n = member n (the explorer pane's tool state keeps this byte).
enum TqvDBTreeOption : uint8_t {
    dtoShowSystem,
    dtoShowHints,
    dtoFolders,
    dtoSyncSCS,
    dtoShowTypes,
    dtoComments,
    dtoFiles,
    dtoAdvObjects
};
using TqvDBTreeOptions = uint8_t;
constexpr TqvDBTreeOptions DtoBit(TqvDBTreeOption o) { return static_cast<TqvDBTreeOptions>(1u << o); }

enum TdbeNodeType : uint8_t { dbeFolder, dbeObject, dbeTblObject, dbeFile, dbeConnection, dbeErrorObj };

// The folders, by index: caption and the object kinds a folder collects from a level.
enum TDbTreeFolder : uint16_t {
    fldTables,
    fldViews,
    fldFunctions,
    fldProcedures,
    fldSynonyms,
    fldSequences,
    fldPackages,
    fldTypes,
    fldTriggers,
    fldUsers,
    fldPublicSynonyms,
    fldDdlTriggers,
    fldColumns,
    fldDefaults,
    fldChecks,
    fldTblTriggers,
    fldKeys,
    fldStatistics,
    fldIndexes,
    fldFiles,
    fldOverload,
    fldTriggerFunctions,
    fldSameName,
    fldObjTypeGroup,
    fldCount
};
struct TDbTreeFolderInfo {
    const wchar_t* caption; // empty for the two groups, whose caption is built
    TObjSet kinds;          // 0: every kind (columns) or none (sub-objects, files, groups)
};
extern const TDbTreeFolderInfo kDbTreeFolders[fldCount];

// One child of a loaded level, before its node is initialised.
// A level of a schema may hold 100,000 of these, so the item stays small (64 bytes): the text
// only a file or an error object has is held apart.
struct TDbTreeItem {
    PCacheObject obj = nullptr;
    TTableObjectData* tblObj = nullptr;                // a table sub-object; the cache's
    std::shared_ptr<std::vector<TDbTreeItem>> members; // a folder's children, made with it
    std::shared_ptr<const std::wstring> text;          // a linked file's full path, an error object's name
    int conn = -1;                                     // a connection node's entry (several connections)
    uint16_t fldIdx = 0, fldNum = 0;
    TdbeNodeType nodeType = dbeObject;
    bool hasChildren = false;
    TObjType errType = otNone; // an error object's kind

    const std::wstring& Text() const;
    void SetText(std::wstring t) { text = std::make_shared<const std::wstring>(std::move(t)); }
};

// The data of one node.
struct TDbTreeNode {
    TdbeNodeType nodeType = dbeObject;
    uint16_t fldIdx = 0, fldNum = 0;
    PCacheObject obj = nullptr;    // its cache entry (objects); not owned
    TObjType type = otNone;        // the object's kind (otNone for folders)
    std::wstring name;             // what the main column shows
    std::vector<TDbTreeItem> kids; // the loaded level
    std::shared_ptr<std::vector<TDbTreeItem>> members;
    std::wstring file;                  // a linked file's full path
    TTableObjectData* tblObj = nullptr; // a table sub-object (key, index, trigger ...); the cache's
    int conn = -1;                      // a connection node's entry (several connections)
};

// One connection of a tree of several: its caption, its completion manager (not owned) and its
// value (the index of a saved connection, -1 for the caller's own). A saved connection may come
// without its manager: open makes it ready (and connected) when its node is first expanded, so
// listing the connections never waits on a server.
struct TDbTreeConn {
    std::wstring caption;
    TAssistManager* am = nullptr;
    int64_t value = -1;
    std::function<TAssistManager*()> open;
};
// An object picked in a tree of several connections.
struct TDbTreePick {
    int conn = -1; // the entry in Connections()
    TAssistManager* am = nullptr;
    std::wstring name; // the catalogue names from the database down, joined with "."
    // The object itself: a name that holds "." is found by it, not by splitting name.
    PCacheObject obj = nullptr;
};

// The picture of a node (drawn by win/DbTreeImages) and the mark drawn over it.
enum TDbTreeGlyph : uint8_t {
    dgNone,
    dgFolder,
    dgDatabase,
    dgSchema,
    dgUser,
    dgTable,
    dgView,
    dgMView,
    dgProc,
    dgFunc,
    dgSynonym,
    dgSequence,
    dgType,
    dgPackage,
    dgTrigger,
    dgColumn,
    dgArgument,
    dgKey,
    dgIndex,
    dgCheck,
    dgDefault,
    dgStatistic,
    dgFile,
    dgConnection,
    dgOther
};
enum TDbTreeMark : uint8_t {
    dmNone,
    dmPrimaryKey,
    dmForeignKey,
    dmUniqueKey,
    dmIndex,
    dmGroup,
    dmError,
    dmScsModified, // source control: changed in the workspace
    dmScsNew,      // a workspace file the database does not hold
    dmScsDelDB     // gone from the database, its file kept
};
struct TDbTreeImage {
    TDbTreeGlyph glyph = dgNone;
    TDbTreeMark mark = dmNone;
    TObjType kind = otNone; // the object's kind (a column's data-type class)
    // An extended object of a type the schema compare knows: its picture in the shared
    // ilSchCmpObj list (the compare type's entry + 15), drawn in place of the glyph; 0 none.
    int exImage = 0;
};
// The picture of an extended-object type in the shared compare list: a compare type's own
// (entry + 15); else the type the rules' object-types text maps it to (its first line that
// begins with the name and holds "|": the text after it; a line beginning with the name without
// "|" ends the search); 0 when neither knows it.
int ExObjectTypeImage(const std::wstring& type, const std::wstring* ruleTypes);
// The picture of an object of the kind (a column's data-type class draws a column).
TDbTreeGlyph DbTreeKindGlyph(TObjType kind);
// How a cell's text is drawn: its colour (0x00BBGGRR) and weight.
struct TDbTreeCellStyle {
    uint32_t color = 0;
    bool bold = false;
};

// The source-control state of an object as the tree shows it (with dtoSyncSCS).
enum TDbTreeScsStatus : uint8_t {
    dssNone,       // not in the project, or nothing to show
    dssModified,   // its workspace file was edited
    dssNew,        // a workspace file of its own
    dssModifiedDB, // changed in the database since it was written out
    dssDelDB,      // gone from the database
    dssDelWS,      // its workspace file was deleted
    dssConflict    // changed on both sides
};
// Where an object lies in the source-control project: its database (the word "Database" for a
// connection without databases), kind, schema and name, as the catalogue names them.
struct TDbTreeScsKey {
    std::wstring db, schema, name;
    TObjType kind = otNone;
};
// What source control answers the trees (installed by its module; without it no tree shows a
// status). selectProject: a project for the manager's connection exists, or with ask the user
// picked one in the connection dialog. status: an object's state in the project of that
// connection, asked while painting, so it never reads the catalogue.
struct TDbTreeScsHooks {
    std::function<bool(TAssistManager* am, bool ask)> selectProject;
    std::function<TDbTreeScsStatus(TAssistManager* am, const TDbTreeScsKey& key)> status;
};
void SetDbTreeScsHooks(TDbTreeScsHooks hooks);
// The kinds source control keeps a file of.
bool DbTreeScsKind(TObjType kind);

// The kinds a tree of objects lists when nothing restricts it.
constexpr TObjSet kDbTreeObjectKinds =
    ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView) | ObjBit(otProc) | ObjBit(otFunc) | ObjBit(otTblFunc);

// "*" stands for any run of characters, "?" for one; letters compare ignoring case.
bool DbTreeNameMatches(const std::wstring& mask, const std::wstring& name);

// Case-insensitive order of the saved paths.
struct TDbTreePathLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};
using TDbTreePathSet = std::set<std::wstring, TDbTreePathLess>;

// The explorer's Hide/Show choices of the completion options: each option of the eight counts as
// on when it is poYes or poAlways. StoreExplorerOption writes one choice back (poYes or poNo),
// leaving an option that is poAlways or poNever, which the menu does not offer, as it is.
TqvDBTreeOptions ExplorerOptionsOf(const TAssistPref& p);
void StoreExplorerOption(TAssistPref& p, TqvDBTreeOption o, bool on);

class TDbTreeModel {
public:
    explicit TDbTreeModel(TVirtualTree& tree);
    ~TDbTreeModel();
    TDbTreeModel(const TDbTreeModel&) = delete;
    TDbTreeModel& operator=(const TDbTreeModel&) = delete;

    // Binds the tree to a manager (nullptr unbinds) and fills it from the cache; the saved
    // expansion, selection and checks are dropped.
    void Init(TAssistManager* am, TDbTreeKind kind);
    // Several connections (dtkMutliServer): one top node each, its databases below it, each
    // level read through that connection's own manager. Fills the tree.
    void InitConnections(std::vector<TDbTreeConn> conns);
    const std::vector<TDbTreeConn>& Connections() const { return FConns; }
    // The connection entry of a node of a tree of several (-1 in a tree of one) and its manager
    // (nullptr for a connection not yet opened; in a tree of one, the tree's manager).
    int NodeConnection(PVirtualNode node) const;
    TAssistManager* NodeManager(PVirtualNode node) const;
    // The checked (or selected) objects of a tree of several, with their connections; their
    // columns or parameters loaded into the caches with loadSubs.
    std::vector<TDbTreePick> GetPickedObjects(bool loadSubs);
    TAssistManager* Manager() const { return FAm; }
    TVirtualTree& Tree() const { return FTree; }
    TDbTreeKind Kind() const { return FKind; }
    // Rebuilds the tree with these kinds listed (0: every kind; otSchema alone: the schemas
    // without objects). Keeps expansion, selection and checks.
    void SetObjectTypes(TObjSet types);
    TObjSet ObjectTypes() const { return FTypes; }
    // Check boxes: several objects picked by checking; without them one by selection.
    void SetCheckBoxes(bool on);
    bool CheckBoxes() const { return FCheckBoxes; }
    // Options that shape the tree (system objects, folders, advanced objects, files, comments)
    // rebuild it keeping its state; the others only change how it is drawn. dtoSyncSCS stays
    // only where a source-control project can be had (CanSyncSCS asking the user).
    void SetOptions(TqvDBTreeOptions options);
    // Told after the options changed (the window lays its columns out again).
    std::function<void()> onOptionsChanged;
    TqvDBTreeOptions Options() const { return FOptions; }
    bool HasOption(TqvDBTreeOption o) const { return (FOptions & DtoBit(o)) != 0; }
    void ToggleOption(TqvDBTreeOption o);
    // A source-control project for the tree's connection: never in a tree of several; else the
    // open one, or with ask the one the user picks in the connection dialog.
    bool CanSyncSCS(bool ask) const;
    // The source-control state of an object node (with dtoSyncSCS, for the kinds source control
    // keeps: tables to packages); dssNone otherwise. FindSCSItem: where it lies in the project.
    TDbTreeScsStatus ScsStatus(PVirtualNode node) const;
    bool FindSCSItem(PVirtualNode node, TDbTreeScsKey& key) const;
    void SetShowSystem(bool on);
    bool ShowSystem() const { return HasOption(dtoShowSystem); }
    // Schemas that get no children (after the kind and system filters) are left out.
    void SetHideEmptySchema(bool on);
    bool HideEmptySchema() const { return FHideEmptySchema; }

    // ---- Filter and sort ----
    // Hides the filterable objects (roles to triggers) whose name does not match the key by
    // the method, and the folders left with nothing shown; databases, schemas and columns
    // stay. Touches loaded nodes only; nodes loaded later obey it.
    // Which nodes the filter text applies to; unset: catalogue objects of the kinds from roles
    // to triggers.
    std::function<bool(const TDbTreeNode& node)> canFilter;
    void SetFilter(const std::wstring& text);
    const std::wstring& Filter() const { return FFilter; }
    void SetFilterStyle(int style);
    int FilterStyle() const { return FFilterStyle; }
    int FilterHighlight() const { return FFilterHighlight; }
    void SetFilterHighlight(int color) { FFilterHighlight = color; }
    // The characters of a node's shown text that the filter matched, as (start, length) pieces
    // in the order of the text; none without a key or a highlight colour, or for a node the
    // filter does not judge.
    std::vector<std::pair<size_t, size_t>> FilterMarks(PVirtualNode node, const std::wstring& text) const;
    // The header: a click on a new column sorts by it ascending, on the sort column flips to
    // descending, and on a descending one switches sorting off and refills the tree so the
    // catalogue order returns. column < 0 does nothing.
    void HeaderClick(int column);
    // Sorts the loaded children of node (nullptr: the whole tree) by the sort column; under the
    // best-match methods with a key the objects' grades come first.
    void SortLevel(PVirtualNode node);

    // ---- Filling and the cache ----
    // Reads the levels again, keeping expansion, selection and checks by path. False when the
    // manager has no connection, is busy (Busy() then says so: try again later) or the
    // catalogue cannot be read; lastError says why.
    bool Rebuild();
    bool Busy() const { return FBusy; }
    // True while the tree matches its manager, its options and its cache's load counter;
    // otherwise refills (keeping the state) and returns false. With the same cache the
    // connection's current database and schema are asked again: another one (a USE or a
    // search path set in the editor) only moves the bold names of an explorer, while a picker,
    // which lists the current database's schemas, refills for another database.
    bool CheckCache();
    // True when the tree's single connection is idle and its cache was cleared or reloaded
    // since the tree was filled: its items point at rows that are gone.
    bool CacheChanged() const;
    // Every live tree whose manager exists and is not busy checks its cache: after the cache
    // was cleared or the connection changed.
    static void CheckDbTreeCaches();

    // ---- Nodes, names and paths ----
    TDbTreeNode* NodeData(PVirtualNode node) const;
    // The caption of a node: an object's cache name ("return" for an empty one, "Schema" for
    // "noSchema"), a folder's caption with its number, a group's built caption.
    std::wstring NodeName(PVirtualNode node) const;
    // The names of the node and its ancestors, outermost first, joined with "|"; folders (the
    // node itself included) only withFolders.
    std::wstring NodePath(PVirtualNode node, bool withFolders) const;
    // The first child of parent (nullptr: the top) named so, ignoring case; without withFolders
    // folders are looked through, not compared.
    PVirtualNode FindChild(PVirtualNode parent, const std::wstring& name, bool withFolders);
    // Descends the "|" parts, loading levels on the way; a missing part gives nullptr when exact,
    // else the deepest node found.
    PVirtualNode NodeFromPath(const std::wstring& path, bool withFolders, bool exact);
    // "schema.object" for an object of a picker, the schema's name for a schema; in an explorer
    // tree the names of the node's object ancestors joined with ".". A part that is not a
    // regular identifier (it holds ".", a space, a quote ...) is quoted for the connection's
    // kind, so the name splits back into the same parts.
    std::wstring QualifiedName(PVirtualNode node) const;
    // The node of a qualified name ("db.schema.object", quoted parts allowed), outermost part at
    // the top, folders looked through; nullptr when a part is missing, for an empty name and in
    // a tree of several connections.
    PVirtualNode NodeFromObjName(const std::wstring& objName);
    // The nearest schema at or above node.
    PVirtualNode GetSchemaNode(PVirtualNode node) const;
    // A node whose level was never loaded.
    bool NotExpanded(PVirtualNode node) const;
    // A node of a listed kind (schemas count only in a schema tree).
    bool IsPickable(PVirtualNode node) const;
    // The text of a column: 0 the name (with a same-name group member's signature), 1 type,
    // 2 attributes, 3 the comment. Empty for a column the node has nothing for.
    std::wstring CellText(PVirtualNode node, int column) const;
    // A table sub-object's Type (1) and Attributes (2): a trigger's column list as its type; a
    // default's columns and compacted definition, a check's or statistic's definition, a foreign
    // key's "(columns) -> (definition)", an index's columns; nothing for primary and unique keys.
    static std::wstring TableObjectCellText(const TTableObjectData& t, int column);
    // The comment column: the comment, then the extended properties' lines joined by "; ";
    // its hint: the comment and the properties on lines of their own.
    static std::wstring CommentCellText(const std::wstring& comment, const std::wstring& props);
    static std::wstring CommentHint(const std::wstring& comment, const std::wstring& props);
    // A time in the system's date and time format; a file's last change, "" when unknown.
    static std::wstring DateTimeCellText(double dt);
    static std::wstring FileTimeText(const std::wstring& path);

    // ---- Drawing ----
    // The node's picture and mark: its kind's, a folder's (a same-name group's first member's
    // with the group mark), a column's key or index mark, the error mark of an error object.
    TDbTreeImage NodeImage(PVirtualNode node) const;
    // The text style of a cell: objects in their kind's colour, a column's type dark grey and
    // its attributes silver when it is nullable; the connection's current database and schema
    // bold.
    TDbTreeCellStyle CellStyle(PVirtualNode node, int column) const;
    // The tooltip of a cell: none in the main column of an object (the object hint shows
    // there), a file's full path, another node's name; the comment column's comment; another
    // column's text.
    std::wstring NodeHint(PVirtualNode node, int column) const;
    // The connection's database and schema when the tree was filled.
    const std::wstring& CurrentDatabase() const { return FCurDb; }
    const std::wstring& CurrentSchema() const { return FCurSchema; }

    // The columns the window shows: "Name"; "Type" and "Attributes" with dtoShowTypes;
    // "Extended Properties" (the comment) with dtoComments, which is the second column when the
    // types are not shown. What CellText calls a window column.
    int CellColumn(int viewColumn) const {
        return viewColumn == 1 && !HasOption(dtoShowTypes) && HasOption(dtoComments) ? 3 : viewColumn;
    }

    // ---- Comments ----
    // Whether the node's comment can be written on its connection's kind.
    bool CanEditComment(PVirtualNode node) const;
    // Writes the node's comment to the server and, on success, into the cache so the tree
    // shows it at once. An unchanged comment runs nothing (true). False with lastError set when
    // the server refused or the node cannot be commented.
    bool ChangeComment(PVirtualNode node, const std::wstring& comment);

    // ---- Linked files (with dtoFiles) ----
    // The list the links are kept in (the process's per-user list unless replaced).
    void SetFileAssoc(TFileAssocManager* files) { FFiles = files; }
    // The key of a node's links (nullptr: the connection itself).
    std::wstring FileKeyPath(PVirtualNode node) const;
    // Links the files to node (a file node or "Files" folder: the node owning the folder);
    // saves and refills when one was new. The number of new links.
    int AddFiles(PVirtualNode node, const std::vector<std::wstring>& files);
    // Unlinks a file node's file, or every file of a "Files" folder's owner; refills.
    bool RemoveFile(PVirtualNode node);

    // ---- Selection and checks ----
    // Checks (check = true, check-box mode) or selects the nodes named by a comma list whose
    // entries are "db.schema.object", "schema.object", "object" (any schema) or "schema" in a
    // schema tree, each part possibly with wildcards or quoted (a quoted part may hold "." or
    // ","); "schema.*" in a schema tree names the schema. An entry without a database part
    // stands for the connection's current database when the tree lists databases. Without
    // check boxes only the first match is selected. The parents of a match are expanded.
    // Returns the number of nodes marked.
    int SelectObjects(const std::wstring& names, bool check);
    // The names of the checked (check boxes) or selected pickable nodes, in tree order; with
    // loadSubs each object's columns or parameters are loaded into the cache first.
    std::vector<std::wstring> GetSelectedObjects(bool loadSubs);
    PVirtualNode GetFirstSelected() const;
    void SelectNode(PVirtualNode node);
    // Checks (or unchecks) every object below node of kind (otNone: every object kind), loading
    // levels on the way; containers take the state their children give. The number changed.
    int CheckObjectsBelow(PVirtualNode node, bool check, TObjType kind);
    // Clears every check of the loaded nodes and the saved checks.
    void UncheckAll();
    // The single-database rule: once an object is checked, the boxes of every other database
    // (and of the other connections of a tree of several) are unavailable, greyed and refusing
    // a click; unchecking the last object frees them. It applies to a tree of several
    // connections and to one whose kind names objects in three parts; setting it applies it.
    void SetSingleDatabase(bool on);
    bool SingleDatabase() const;
    // Whether the rule was asked for (it holds only where it applies, as SingleDatabase says).
    bool SingleDatabaseAsked() const { return FSingleDatabase; }
    // Applies the rule to the loaded nodes (levels loaded later follow their parent).
    void ApplySingleDatabase();
    // Told after a box changed by the user's or a caller's check (once per change, not for
    // the nodes it reached below or above).
    std::function<void(PVirtualNode node)> onNodeChecked;
    // Told at the end of every fill, once the checks came back (a check whose object left the
    // catalogue is gone by then), with or without check boxes.
    std::function<void()> onRestoreState;
    // In check-box mode databases, schemas and folders carry three-state boxes: checking one
    // loads the levels below it and checks every object there; a container whose objects
    // differ shows as partly checked.

    // ---- Error objects ----
    // Shows an object a previous run reported as failed: each part of the qualified name not
    // found in the tree becomes an error node (the last of kind type, the one before a schema,
    // those before databases), checked; every refill shows them again. The node.
    PVirtualNode AddErrorObject(const std::wstring& qualifiedName, TObjType type);
    // Drops the error objects and refills.
    void RemoveErrorObjects();
    bool HasErrorObjects() const { return !FErrorObjects.empty(); }
    // The saved state a rebuild restores (paths as NodePath gives them).
    const TDbTreePathSet& ExpandedPaths() const { return FExpItems; }
    const TDbTreePathSet& CheckedPaths() const { return FCheckItems; }
    const std::wstring& SelectedPath() const { return FSelNode; }
    // Takes the other tree's expansion and selection (another editor's explorer showing the
    // same place); checks stay.
    void CopyState(TDbTreeModel& from);

    // The tree's first fill; what a rebuild and an expansion report.
    std::wstring lastError;
    // "Failed connect to NAME", with the client's own reason (a missing library, the driver
    // manager's or the server's text) when its manager gave one.
    static std::wstring FailedConnectText(const std::wstring& name, const TAssistManager* am);

private:
    void BindTree();
    bool Fill(bool restore);
    void SaveState();
    void RestoreState();
    bool LoadRoot(std::vector<TDbTreeItem>& out);
    bool LoadLevel(TDbTreeNode& d, std::vector<TDbTreeItem>& out);
    void LoadLevelComments(TAssistData& ad);
    void AddFilesFolder(PVirtualNode node, std::vector<TDbTreeItem>& out);
    void AddTableObjects(TAssistData& ad, PCacheObject table, std::vector<TDbTreeItem>& out);
    void AddReturnColumns(TAssistData& ad, std::vector<TDbTreeItem>& out, std::size_t first);
    // The extended objects the cache keeps beside a database's or schema's level (with
    // dtoAdvObjects): leaves, in a group folder per type with dtoFolders.
    void AddExObjects(PCacheObject owner, std::vector<TDbTreeItem>& out);
    PVirtualNode FileOwner(PVirtualNode node) const;
    std::vector<PCacheObject> Rows(TAssistData& ad, TQueryType qt);
    void AddRows(const std::vector<PCacheObject>& rows, std::vector<TDbTreeItem>& out, int folder, TObjSet kinds,
                 PCacheObject ctx);
    bool Expandable(PCacheObject o) const;
    bool Shows(PCacheObject o, PCacheObject ctx, int folder, TObjSet kinds) const;
    bool SchemaHasObjects(PCacheObject schema);
    PVirtualNode ObjectAncestor(PVirtualNode node, TObjType type) const;
    bool FilterNode(PVirtualNode node);
    void FilterChildren(PVirtualNode node);
    bool CanFilterNode(PVirtualNode node) const;
    // The cache object a node's comment goes through: the object itself, or a table
    // sub-object's table.
    PCacheObject CommentOwner(PVirtualNode node) const;
    int CompareNodes(PVirtualNode a, PVirtualNode b, int column);
    void MarkNode(PVirtualNode node, bool check);
    bool SchemasOnly() const { return FTypes == ObjBit(otSchema); }
    bool CommentTarget(PVirtualNode node, TCommentTarget& t) const;

    TVirtualTree& FTree;
    TAssistManager* FAm = nullptr;
    TFileAssocManager* FFiles = nullptr;
    const void* FSavedPref = nullptr;
    int FCacheID = -1;
    TDbTreeKind FKind = dtkDBObjects;
    TObjSet FTypes = kDbTreeObjectKinds;
    TqvDBTreeOptions FOptions = 0;
    bool FCheckBoxes = false;
    bool FHideEmptySchema = false;
    bool FBusy = false;
    bool FFilling = false;
    bool FIsNoDB = false;
    bool FSingleDatabase = false;
    bool FSingleHeld = false; // the rule holds the other databases now (something is checked)
    std::wstring FFilter;
    int FFilterStyle = dfsContains;
    int FFilterHighlight = 0; // the colour the filter's matched characters are drawn in (0 none)
    std::wstring FCurDb, FCurSchema;
    PCacheObject FCtxSrv = nullptr; // the connection's context row the tree was filled for
    bool FCheckingCache = false;
    PCacheObject FDatabase = nullptr; // a picker's database
    std::vector<TDbTreeItem> FRootItems;
    std::vector<std::pair<std::wstring, TObjType>> FErrorObjects;
    // The extended-object types the tree met, each with its picture (ExObjectTypeImage).
    std::map<std::wstring, int, TDbTreePathLess> FExObjectTypes;
    PVirtualNode AddErrorNode(const std::wstring& qualifiedName, TObjType type);
    void LoadBelow(PVirtualNode node);
    TDbTreePathSet FExpItems, FCheckItems;
    std::wstring FSelNode;
    std::vector<TDbTreeConn> FConns;
    // What each connection of a tree of several was read from: the fields a tree of one keeps
    // for its single connection (FCacheID, FCurDb, FCurSchema, FIsNoDB, FDatabase, FCtxSrv).
    struct TConnState {
        int cacheID = -1; // -1: the connection's level was not read since the last fill
        std::wstring curDb, curSchema;
        bool isNoDB = false;
        PCacheObject database = nullptr;
        PCacheObject ctxSrv = nullptr; // the connection's context row the level was read for
    };
    std::vector<TConnState> FConnStates;
    int FCurConn = -1; // the connection whose state the model's fields hold now
    void SwapConnState(int conn);
    const TConnState* ConnStateOf(PVirtualNode node) const;
    // The connection's current database and schema asked again with the same cache: 1 when
    // they are unchanged or only moved (the bold names repaint), 0 when the level must be read
    // again (another context row, a picker's other database), -1 when they cannot be asked
    // (no connection, the worker holds it).
    int CheckContext(TAssistManager& am, PCacheObject ctxSrv, std::wstring& curDb, std::wstring& curSchema,
                     bool isNoDB);
    // Makes a saved connection's manager ready on its first expansion.
    void OpenConnection(int conn);
    bool Multi() const { return FKind == dtkMutliServer && !FConns.empty(); }
    // For a scope, the model works on node's connection (a tree of several): FAm is its manager
    // and the per-connection fields hold its state. Scopes nest.
    struct TUseAm {
        TDbTreeModel& m;
        TAssistManager* saved;
        int prev, conn;
        TUseAm(TDbTreeModel& model, PVirtualNode node);
        ~TUseAm();
    };
};

// The caller's context a tool opens on, in a tree of several connections.
struct TDbTreeContext {
    std::wstring dbName, schemaName, objName;
    TObjType fldType = otNone; // without objName: every object of that kind in the schema is checked
    // The server the context is on (empty: the caller's own connection's), for finding the saved
    // connection it belongs to when the caller's own cannot serve.
    TDbType dbType = dbPostgre;
    std::wstring srvName;
};
// Expands the connection of that value down to the context and selects (or checks) what it
// names; the levels found stay expanded when a later one is missing. The node selected, the
// schema whose objects were checked, or nullptr.
PVirtualNode SelectContextObjects(TDbTreeModel& m, int64_t connValue, const TDbTreeContext& ctx);
// The width of the connection-group combo beside the filter: half of what the menu button and
// the filter label leave (less 15), 100 to 250 pixels, and never narrower than itemsWidth (what
// its widest item needs, its picture and the drop button included) up to those 250.
int ConnGroupComboWidth(int panelWidth, int menuButtonWidth, int filterLabelWidth, int itemsWidth = 0);

// One row of the column or parameter chooser.
struct TColParRow {
    PCacheObject obj = nullptr;
    std::wstring name, type;
    int image = 2; // by the data type's class: 0 string, 1 number, 2 other
};
// The columns (tables, views, materialized views) or parameters (anything else; a function's
// return value left out) of the request's object, pobj[3]. False when the request names no
// object or the cache has no entries for it. columns tells which of the two it listed.
bool ColumnOrParamRows(TAssistManager& am, TAssistData& ad, std::vector<TColParRow>& rows, bool& columns);

} // namespace qv
