// The database object tree: the schemas of the connection's database and their objects, read
// level by level from a completion manager's catalogue cache, shown through a virtual tree
// model. The model decides which kinds are listed, the name filter, what a name list with "*"
// wildcards selects and which names the selection gives back; the window (win/DbTreeFrame)
// only draws it.
#pragma once
#include "assist/cache/CachePrefs.h"
#include "assist/cache/CacheRows.h"
#include "ui/vtv/VirtualTree.h"

#include <string>
#include <vector>

namespace qv {

class TAssistManager;

// What a tree lists: the database objects (the only kind the dialogs use).
enum TDbTreeKind { dtkDBObjects };

// The data of one node.
struct TDbTreeNode {
    int level = 2;              // 2 schema, 3 object
    PCacheObject obj = nullptr; // its cache entry
    std::wstring name, schema;  // its own name; an object's schema
    TObjType type = otNone;
    std::vector<PCacheObject> kids; // a schema's listed objects, once counted
};

// The kinds a tree of objects lists when nothing restricts it.
constexpr TObjSet kDbTreeObjectKinds =
    ObjBit(otTable) | ObjBit(otView) | ObjBit(otMView) | ObjBit(otProc) | ObjBit(otFunc) | ObjBit(otTblFunc);

// "*" stands for any run of characters, "?" for one; letters compare ignoring case.
bool DbTreeNameMatches(const std::wstring& mask, const std::wstring& name);

class TDbTreeModel {
public:
    explicit TDbTreeModel(TVirtualTree& tree);
    ~TDbTreeModel();
    TDbTreeModel(const TDbTreeModel&) = delete;
    TDbTreeModel& operator=(const TDbTreeModel&) = delete;

    // Binds the tree to a manager (nullptr unbinds) and fills it from the cache.
    void Init(TAssistManager* am, TDbTreeKind kind);
    TAssistManager* Manager() const { return FAm; }
    // Rebuilds the tree with these kinds listed (otSchema alone: the schemas without objects).
    void SetObjectTypes(TObjSet types);
    TObjSet ObjectTypes() const { return FTypes; }
    // Check boxes: several objects picked by checking; without them one by selection.
    void SetCheckBoxes(bool on);
    bool CheckBoxes() const { return FCheckBoxes; }
    // The system schemas of the database kind are left out unless shown.
    void SetShowSystem(bool on);
    bool ShowSystem() const { return FShowSystem; }
    // Shows only objects whose name contains the text (ignoring case) and the schemas holding
    // one; empty shows all. A schema tree filters its schemas.
    void SetFilter(const std::wstring& text);
    const std::wstring& Filter() const { return FFilter; }
    // Reads the levels again (after a cache refresh). False when the manager has no connection
    // or the catalogue cannot be read; lastError says why.
    bool Rebuild();

    TDbTreeNode* NodeData(PVirtualNode node) const;
    // "schema.object" for an object, the schema's name for a schema.
    std::wstring NodeName(PVirtualNode node) const;
    // A node of a listed kind (schemas count only in a schema tree).
    bool IsPickable(PVirtualNode node) const;

    // Checks (check = true, check-box mode) or selects the nodes named by a comma list whose
    // entries are "schema.object", "object" (any schema) or "schema" in a schema tree, each
    // part possibly with wildcards; "schema.*" in a schema tree names the schema. Without check
    // boxes only the first match is selected. The parents of a match are expanded. Returns the
    // number of nodes marked.
    int SelectObjects(const std::wstring& names, bool check);
    // The names of the checked (check boxes) or selected pickable nodes, in tree order; with
    // loadSubs each object's columns or parameters are loaded into the cache first.
    std::vector<std::wstring> GetSelectedObjects(bool loadSubs);
    PVirtualNode GetFirstSelected() const;
    void SelectNode(PVirtualNode node);

    std::wstring lastError;

private:
    void BindTree();
    std::vector<PCacheObject> Level(TAssistData& ad, TQueryType qt);
    std::vector<PCacheObject> ObjectsOf(PCacheObject schema);
    bool Matches(PVirtualNode node) const;
    void MarkNode(PVirtualNode node, bool check);

    TVirtualTree& FTree;
    TAssistManager* FAm = nullptr;
    TDbTreeKind FKind = dtkDBObjects;
    TObjSet FTypes = kDbTreeObjectKinds;
    bool FCheckBoxes = false;
    bool FShowSystem = false;
    std::wstring FFilter;
    PCacheObject FDatabase = nullptr;
    std::vector<PCacheObject> FSchemas;
};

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
