// The decisions of the "Schema Compare" window without windows: the object-type tree built from
// the rule sets' type lists and what it makes the engine ignore, the ignore and synchronise
// lists, the rule choices per side, which buttons are usable on which page, the result trees'
// cells, colours and check column, toggling what to synchronise, the report's rows and texts,
// the name of the script file and the DDL lines that differ. win/SchemaCompareForm carries them out.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/schema/SchCmpUnit.h"
#include "foundation/Kinds.h"

namespace qv {

class TDBManager;
class TSchemaCompare;
class TSchemaComparePref;
class TTableData;
struct TSchCmpIgnore;

// ---- the object-type tree ----
// Node states as the shared check-box images number them.
enum TObjTypeState { otsUnchecked = 1, otsChecked = 2, otsExcluded = 3 };

struct TObjTypeNode {
    std::wstring text;  // what the tree shows (a top type node: its plural)
    std::wstring entry; // its objTypeLst entry: the type name, or an attribute's whole line
    bool attribute = false;
    int image = 14;
    TObjTypeState state = otsChecked;
    TObjTypeNode* parent = nullptr;
    std::vector<std::unique_ptr<TObjTypeNode>> kids;
    std::wstring Name() const; // the type or attribute name (the entry before its first comma)
};

class TSchCmpObjTypes {
public:
    std::vector<std::unique_ptr<TObjTypeNode>> roots;
    // Type name -> image index (an image type named after "|").
    std::vector<std::pair<std::wstring, int>> imgAssoc;
    int ImageIndexOf(const std::wstring& type) const;
    // Refills the tree from the lines of the source and target rule sets' type texts (the
    // default list when both add nothing, unless jobs); the unchecked paths of before stay
    // unchecked.
    void Fill(const std::wstring& srcTypes, const std::wstring& trgTypes, bool useDefault);
    void AddLine(const std::wstring& line, TObjTypeNode*& current);
    // A click on a node's box: excluded nodes never change; a type takes its descendants (not
    // attributes or excluded ones) and checks its ancestors when checked; attributes change alone.
    void Toggle(TObjTypeNode* node);
    void SetAllTypes(bool checked);
    void SetAttributes(TObjTypeNode* node, bool checked);
    // The dotted path of a node (the texts from the top joined with ".").
    static std::wstring PathOf(const TObjTypeNode* node);
    TObjTypeNode* FindType(const std::wstring& name) const;
    // The ignore list of the compare and the dependent attributes (key "type.attribute").
    void BuildIgnoreList(std::vector<TSchCmpIgnore>& ignore,
                         std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& depAttribs) const;
    // The report's "Not compared": the unchecked nodes (an attribute as type(attribute)).
    std::wstring NotCompared() const;
    void ForEach(const std::function<void(TObjTypeNode*)>& f) const;
};

// ---- the check lists ----
struct TSchCmpOption {
    const wchar_t* caption;
    int32_t bit;
    bool byDefault;
};
extern const TSchCmpOption kSchCmpSyncOptions[2];
extern const TSchCmpOption kSchCmpIgnoreOptions[7];
int32_t SchCmpOptionFlags(const bool sync[2], const bool ignore[7]);

// ---- rules ----
// The rule sets a side's combo lists (after "None", which jobs leave out) and the one selected:
// the remembered choice + 1 (0 never chosen), else the first of exactly the side's kind, else 0.
struct TRuleChoice {
    std::vector<TSchemaComparePref*> sets; // the combo's items after "None"
    int selected = 0;                      // the combo's item index
};
TRuleChoice RuleChoices(const std::vector<TSchemaComparePref*>& all, TDbType kind, const std::wstring& taskName,
                        int remembered);
// "db.schema.object on Connection": the names of levels 1 to 3 that are no placeholders.
std::wstring SideNameLabel(const std::vector<std::wstring>& levels, const std::wstring& connCaption);

// ---- buttons ----
struct TSchCmpButtons {
    bool back = false, next = false, report = false;
    std::wstring message; // the bottom line; empty: hidden
    bool error = false;   // the message's image: error, else information
};
struct TSchCmpButtonFacts {
    int page = 0;
    bool jobs = false, bothChecked = false, comparing = false, targetRules = false, executed = false;
    int srcRuleItem = -1, trgRuleItem = -1;
    int rootAction = 0;
    std::wstring loadErrors;
    int diffCount = 0;
};
TSchCmpButtons SchCmpButtons(const TSchCmpButtonFacts& f);

// ---- the result trees ----
// A row is a placeholder on the side where its item does not exist.
bool IsPlaceholder(const TSchCmpItem& item, TSourceIndex side);
std::wstring ResultNameText(const TSchCmpItem& item, TSourceIndex side);
std::wstring ResultAttributesText(const TSchCmpItem& item, TSourceIndex side);
std::wstring ResultActionText(const TSchCmpItem& item);
// The image of the "Action" column: trgAction + 1 of the check-box images, -1 for none.
int ResultActionImage(const TSchCmpItem& item);
struct TResultStyle {
    uint32_t color = 0x000000; // 0x00BBGGRR; 0xFFFFFFFF: the window's text colour
    bool italic = false;
};
TResultStyle ResultStyle(const TSchCmpItem& item, int column);
// The top items of the trees: the root itself for an object compare, else its children.
std::vector<TSchCmpItem*> ResultTopItems(TSchCmpItem* root, int rootLevel);
// A click on an item's check: itself, its descendants (equal ones and theirs left alone), its
// ancestors (2 where their other children differ in mark) and its dependent attributes.
void ToggleSyncAction(TSchCmpItem* item,
                      const std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& depAttribs);
void SetSyncActionAll(TSchCmpItem* root, int value);
// The status text of the DDL compare when the DDL of both sides is empty.
std::wstring ChildCountsText(const TSchCmpItem& item);

// ---- the DDL of both sides ----
// The lines of a and of b that are not in their longest common run of lines, 0-based.
void DiffLines(const std::wstring& a, const std::wstring& b, std::vector<int>& onlyA, std::vector<int>& onlyB);

// ---- the report ----
struct TSchCmpReportRow {
    std::wstring database, schema, object, type, state;
};
std::vector<TSchCmpReportRow> ReportRows(const TSchemaCompare& cmp);
std::wstring ReportFooter(const std::vector<TSchCmpReportRow>& rows);
std::wstring ReportStateText(TCmpObjState s);
// The report's result set: Database, Schema, Object (keys, 128 wide characters), Type and State
// (10), each typed "VARCHAR(n)", one row per report row.
std::unique_ptr<TTableData> ReportTable(TDBManager* dbm, const std::vector<TSchCmpReportRow>& rows);
// The report's title, headers and footer.
struct TSchCmpReportTexts {
    std::wstring title, header1, header2, footer;
};
struct TSchCmpReportFacts {
    std::wstring generatedAt; // the local date and time as shown
    std::wstring srcTree, trgTree, srcRules, trgRules;
    std::vector<std::wstring> ignored, synchronized; // the checked items of the two lists
    std::wstring notCompared;                        // TSchCmpObjTypes::NotCompared
};
TSchCmpReportTexts ReportTexts(const TSchCmpReportFacts& f, const std::vector<TSchCmpReportRow>& rows);

// ---- the script ----
// The file name of the script: the target connection's caption and its level names, made into a
// stamped file name (date and time appended) with the extension "sql".
std::wstring SyncScriptFileName(const std::wstring& connCaption, const std::vector<std::wstring>& levelNames);
// The substitution fields of a script: the text between "/*{" and "}*/", trimmed ("Unnamed"
// when empty), with its place.
struct TSubstField {
    std::wstring name;
    std::size_t at = 0, len = 0;
};
std::vector<TSubstField> SubstitutionFields(const std::wstring& script);

} // namespace qv
