// What database objects reference, and what references them: the objects of one references
// explorer (TObjData, owned by its TObjRefCache), their references, their DDL with its status,
// and the discovery that runs a user-editable catalogue query ("(references)", or
// "(referenced by)" for the other way) for an object and reads the objects it names level by
// level. The query's result has fixed column names (kRefColumns); SQLite, which keeps no
// dependency catalogue, answers the directive kScanObjectCode by reading its objects' SQL with
// the scanner core. Portable: windows only through TRefScanUi.
#pragma once
#include "assist/cache/CacheRows.h"
#include "foundation/Kinds.h"
#include "ui/diagram/DiagramPicture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv {

class TAssistManager;
class TBaseTableData;
class TObjData;

enum TDDLStatus : uint8_t { dsNotLoaded, dsOK, dsObjNotFound, dsNoDDL, dsAnotherSrv, dsNoConnect };
enum TObjRefType : uint8_t { rtUnknown, rtAmbiguous, rtInvalid };

struct TObjRef {
    TObjData* obj = nullptr; // not owned: the cache's
    TObjRefType refType = rtUnknown;
    std::wstring columns; // the referenced object's columns it uses, ", "-joined; empty when not told
};

class TObjData {
public:
    std::wstring ObjName, SchName, DbName, SrvName;
    int64_t ObjID = 0;
    TObjType ObjType = otLast;                   // otLast: the kind code was not recognised
    PCacheObject pObj = nullptr;                 // the catalogue cache's object when known; not owned
    std::unique_ptr<std::vector<TObjRef>> Items; // null until its references were read
    std::wstring DDL;
    TDDLStatus DDLStatus = dsNotLoaded;

    // [database "."] schema "." object.
    std::wstring GetFullName() const;
    std::wstring GetDDLError() const;
    // Loads the DDL once: a loaded or failed object is never asked again. True when dsOK.
    bool LoadDDL(TAssistManager* am);
    void ParseReferences(TAssistManager* am) { (void)LoadDDL(am); }
};

// Every object of one explorer, keyed case-sensitively by server.database.schema.object.
class TObjRefCache {
public:
    // The cached object, made with these four names when missing.
    TObjData& GetObject(const std::wstring& srv, const std::wstring& db, const std::wstring& sch,
                        const std::wstring& obj);
    size_t Count() const { return FItems.size(); }
    // In key order.
    std::vector<TObjData*> Objects() const;
    void Clear() { FItems.clear(); }

private:
    std::map<std::wstring, std::unique_ptr<TObjData>> FItems;
};

// The columns the references query returns, found by name in any order; "referenced_columns"
// (the columns used, by column) is optional and never reported missing.
extern const wchar_t* const kRefColumns[12];
extern const wchar_t* const kRefColumnsOptional; // "referenced_columns"
// A template body that is this directive (blanks and case aside) asks for the scanner's answer.
extern const wchar_t* const kScanObjectCode;       // "#SCAN OBJECT CODE;"
extern const wchar_t* const kReferencesTemplate;   // "(references)"
extern const wchar_t* const kReferencedByTemplate; // "(referenced by)"

// One row of a references result, as text.
struct TRefRow {
    int level = 0;
    std::wstring referencingDb, referencingSch, referencingObj;
    std::wstring srv, db, sch, obj, type, status, ambiguous, columns;
    int64_t id = 0;
};
// The rows of a fetched result; each of the twelve columns missing is reported through
// missing(column name) and read as empty.
std::vector<TRefRow> ReadRefRows(TBaseTableData& t, const std::function<void(const std::wstring&)>& missing);
// The message of a missing column: Column "level" is not found in the result set.
std::wstring MissingColumnText(const std::wstring& column);

// A starting object: its qualified name as the object tree gives it and its catalogue object.
struct TRefStart {
    std::wstring name;
    PCacheObject obj = nullptr;
};

// What the discovery shows and asks of its window; every member may be empty.
struct TRefScanUi {
    std::function<void(const std::wstring&)> progressText;
    std::function<void(int)> progressPos;
    std::function<void(bool)> cancelEnabled;
    std::function<void(bool)> progressVisible;
    std::function<void()> processMessages; // Cancel is noticed here (the window sets scanState 0)
    std::function<void(const std::wstring& text, bool msgBox)> showError;
    std::function<void(TObjData&)> addResult; // a starting object with its references
};

// The discovery of one explorer window.
class TObjRefScan {
public:
    enum TScanState { ssIdle = 0, ssScanning = 1, ssDone = 2, ssBuilding = 3 };
    TAssistManager* am = nullptr;
    std::wstring templateName = L"(references)";
    std::wstring templateBody;
    TRefScanUi ui;
    int scanState = ssIdle;
    TObjData* curObj = nullptr;
    std::wstring resSQL;
    std::vector<TObjData*> Items; // the starting objects
    TObjRefCache Cache;
    int treeMaxLevel = 0;
    bool sameDB = true, sameSchema = true;

    // The starting objects from the tree's ticked ones (the list is cleared first).
    void SetStartObjects(const std::vector<TRefStart>& starts);
    // Runs the template for one object and reads its references; false when the query failed
    // (shown, and the scan stops: scanState idle).
    bool RunReferencesQuery(TObjData& obj);
    void BuildReferences(const std::vector<TRefRow>& rows, TObjData& obj, int level);
    // The scan over the starting objects; the state is done unless it was cancelled or failed.
    void ScanReferences(const std::vector<TRefStart>& starts);
    // Object name; "schema.name" unless all share a schema; "database.schema.name" unless all
    // share a database.
    std::wstring GetDisplayName(const TObjData& obj) const;

private:
    bool ScanObjectCode(TObjData& obj, std::vector<TRefRow>& rows);
    void ComputeSameness();
    bool failed_ = false; // a query of this scan failed: reading stops
};

// The template text with its "$REFACTORING_...$" macros written in for the object: a value
// inside a quoted name or literal gets that quote doubled, a bare name is quoted for the kind,
// the id is a number. The ":REFACTORING_..." references stay for binding.
std::wstring ExpandRefMacros(const std::wstring& body, const TObjData& obj, TDbType dbType,
                             const std::wstring& typeKeyword);

// ---- the result tree, as the explorer shows it ----
struct TRefNode {
    TObjData* obj = nullptr;
    TObjRefType refType = rtUnknown; // of the parent's reference to it
    std::wstring columns;
    int depth = 1;            // roots 1
    bool closesCycle = false; // its object is its own parent's or an ancestor's: not expanded
    TRefNode* parent = nullptr;
    std::vector<std::unique_ptr<TRefNode>> kids;
};
// A root for the object with one child per reference, recursively; a child whose object is on
// its own path is added but not expanded further.
std::unique_ptr<TRefNode> BuildRefTree(TObjData& root);

// The diagram of result trees: a box a node, except a node that closes a cycle, which becomes
// a link from its parent's box back to the box of its object on the path; below a folded node
// (its link point collapsed) nothing is shown, its own links back excepted. A box's layer is
// its node's level (roots 0).
struct TRefDiagramGraph {
    std::vector<const TRefNode*> nodes; // by box
    std::vector<TLayoutBox> boxes;
    std::vector<TLayoutLink> links;
    std::vector<TDiagramBox::TFold> folds; // by box: a link point where the node has children
};
TRefDiagramGraph RefDiagramGraph(const std::vector<const TRefNode*>& roots, const std::set<const TRefNode*>& folded,
                                 const std::function<int(const TRefNode&)>& boxWidth);
// The deepest level a box of the unfolded diagram has.
int RefDiagramMaxLevel(const std::vector<const TRefNode*>& roots);
// "Collapse to" level k: the nodes with children whose level is at least k - 1 are folded.
std::set<const TRefNode*> RefDiagramFoldedTo(const std::vector<const TRefNode*>& roots, int k);

// The order of the deployment script: every object once, after every object it references
// (children before their node, roots first to last); a reference back to an object on the path
// (a cycle) cannot be ordered and is passed over.
std::vector<TObjData*> DeploymentOrder(const std::vector<const TRefNode*>& roots);
// The deployment script's text (CR LF lines) for the objects in that order, with the
// DDL loaded through load (its status text where it has none); header holds the comment block.
// stop is asked before each object; a stop appends "-- Cancelled by user".
struct TDeployPiece {
    int firstLine = 0, lastLine = 0; // 0-based lines of the object's part, for its region
    std::wstring name;
};
std::wstring DeploymentScript(const std::vector<TObjData*>& emitOrder, const std::wstring& header,
                              const std::function<bool(TObjData&, size_t done)>& loadAndGoOn,
                              std::vector<TDeployPiece>* pieces = nullptr);
// The comment block that opens the script.
std::wstring DeploymentHeader(const std::wstring& version, const std::wstring& time);

// Where the object's name occurs in the text: each dotted name of up to three parts whose last
// part is the object's name and whose second-last and third-last parts (when present) are its
// schema and database, compared ignoring case. Offsets and lengths in characters.
struct TRefMark {
    size_t pos = 0, len = 0;
};
std::vector<TRefMark> MarkReferences(const std::wstring& text, const TObjData& obj, TDbType dbType);

} // namespace qv
