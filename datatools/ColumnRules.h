// The default generation rule of every column of a table read from the catalogue (its type,
// nullability, identity and key, its foreign keys, the user's column associations), and the
// rule grid of the generator window decided as values: which cells apply, what they show, how
// they are coloured, which editor edits them and what committing an edit does.
//
// Grid columns: 0 the row number, 1 "Name", 2 "Data Type", 3 "Properties", 4 "Keys" (fixed);
// 5 "Value Type", 6 "Constant Value", 7 "Min Value", 8 "Max Value", 9 "Lookup Column",
// 10 "Time Portion", 11 "Text Case", 12 "Prefix", 13 "Random Text", 14 "% of NULLs" (the rules).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datatools/DgProject.h"
#include "foundation/SysColors.h"

namespace qv {

class TAssistManager;
class TDataGenPref;
struct TAssistData;
struct TCacheObject;

enum : int {
    gcNumber,
    gcName,
    gcDataType,
    gcProperties,
    gcKeys,
    gcValueType,
    gcConst,
    gcMin,
    gcMax,
    gcLookup,
    gcTimePortion,
    gcTextCase,
    gcPrefix,
    gcRandomText,
    gcNulls,
    kRuleGridCols
};
extern const wchar_t* const RuleGridTitles[kRuleGridCols];
// The widths of the ten rule columns while the process runs (taken from a closing window,
// given to the next one).
extern int RuleColumnWidths[10];

// ---- default rules --------------------------------------------------------------------------

// The user's associations of column names with library columns: the library column of a
// column name, or "" (the options' "datagen" group, TDataGenPref::GetColAssoc).
using TColumnAssocFn = std::function<std::wstring(const std::wstring& columnName)>;
// Every enabled association whose library column exists; the others would fail every run.
TColumnAssocFn LibraryAssociations(const TDataGenPref* pref);

// The table behind the request's object (a table, or the object a synonym names) with a
// default rule for every column; null when its columns cannot be read. ad holds the object's
// levels (FindObjContext or FindObject filled it); the table's name is the object's name.
std::unique_ptr<TdgTable> ReadTableRules(TAssistManager& am, TAssistData ad, TdgProject& project,
                                         const TColumnAssocFn& assoc);
// The same for a dotted object name; null when the catalogue has no such table.
std::unique_ptr<TdgTable> ReadTableRules(TAssistManager& am, const std::wstring& objName, TdgProject& project,
                                         const TColumnAssocFn& assoc);
// The rule of one column from its catalogue fields, before its foreign keys are looked at:
// datatype, bind type, size, properties, keys; then the method (step 4 onwards).
void SetDefaultRule(TdgColumn& c, const TColumnAssocFn& assoc);

// ---- the grid -------------------------------------------------------------------------------

bool CellApplies(const TdgColumn* c, int col);
std::wstring CellText(const TdgColumn& c, int col, int row);
// A cell's look: background, text colour, whether the text shows, the title row's and number
// column's navy text.
struct TRuleCellLook {
    TColor background;
    TColor text;
    bool showText;
    bool centred;
};
// row 0 is the title row; c the row's column (null for the title row).
TRuleCellLook RuleCellLook(const TdgColumn* c, int col, int row);

// The editor a rule cell takes.
enum TRuleEditor : uint8_t { reNone, reList, reCombo, reSyntax, reSource };
TRuleEditor RuleEditorOf(int col);
// The items of a drop-down list column (Value Type, Time Portion, Text Case, Random Text) and the
// one selected for the column.
std::vector<std::wstring> RuleListItems(int col);
int RuleListIndex(const TdgColumn& c, int col);
// The pick list of an editable column: an empty entry first (not for "% of NULLs"), then the
// distinct non-empty values this grid column holds in every column of every table of the same
// bind type ("% of NULLs": any bind type).
std::vector<std::wstring> RuleComboItems(const TdgProject& p, const TdgColumn& c, int col);
// Commits an edit: a list index for the list columns, the text for the others. Returns true when
// the rule changed; *openSource is set when "lookup table" or "library data" was chosen for a
// column without a source (its dialog opens at once).
bool ApplyRuleEdit(TdgColumn& c, int col, int listIndex, const std::wstring& text, bool* openSource);

} // namespace qv
