// The filters of the schema compare's result trees: the filter bar's state boxes, text and
// filter type, which nodes stay visible, the named filters kept in "scfilters.xml", the grid of
// the filter list dialog, and the custom object filter: an expression in the script engine's
// language over the compared item, reaching it through eight host functions.
//
//   <scfilters><flt name=".." type="0..3" states="n" filter=".."/> ...</scfilters>
//
// A file that cannot be read leaves the list empty and is never overwritten: a later save keeps
// it as "scfilters.xml.bak" first. Files are replaced whole (a temporary file renamed over them).
// The script engine is handed in (ISchCmpFilterScript); without one a custom filter does not
// compile and the trees are filtered by the states alone.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/schema/SchCmpUnit.h"
#include "foundation/Variant.h"

namespace qv {

class TSchemaCompare;

enum TscFilterType { ftObjNames, ftAllNames, ftProps, ftCustomObj };
// The texts of the filter-type combo box and the dialog's "Type" column, by value.
extern const wchar_t* const kScFilterTypeTexts[4];

struct TscFilter {
    std::wstring Name;
    TCmpObjStates States = 0;
    TscFilterType fltType = ftObjNames;
    std::wstring Filter;
    bool operator==(const TscFilter&) const = default;
};

class TscFilters {
public:
    std::vector<TscFilter> items;
    bool Modified = false; // set when a filter is added or the list rebuilt
    // Empties the list and reads the file; a missing file is an empty list. False with error
    // when the file is not well-formed or an attribute is not an integer: the list stays empty.
    bool Load(const std::wstring& fileName, std::wstring& error);
    // Writes the list; an unreadable file read by Load is kept as fileName + ".bak" first.
    bool Save(const std::wstring& fileName, std::wstring& error);

private:
    bool loadFailed_ = false;
};

// The filter bar: its four state boxes, the filter type and the text.
struct TscFilterBar {
    bool sourceOnly = true, targetOnly = true, identical = false, different = true;
    TscFilterType type = ftObjNames;
    std::wstring text;
    // The states the boxes ask for; "Different objects" stands for both different states.
    TCmpObjStates StateMask() const;
    // A saved filter's boxes, type and text (coDifferent alone checks "Different objects").
    void Take(const TscFilter& f);
    TscFilter AsFilter(const std::wstring& name) const;
};

// What a custom filter needs of the script engine.
class ISchCmpFilterScript {
public:
    virtual ~ISchCmpFilterScript() = default;
    // A host function of the declaration; its calls reach `call` with the name in capitals.
    virtual void AddFunction(const std::wstring& declaration) = 0;
    // Compiles the text; false with the engine's message.
    virtual bool Compile(const std::wstring& text, std::wstring& error) = 0;
    virtual bool HasFunction(const std::wstring& name) = 0;
    // The value of a script function without arguments; throws on a run-time error.
    virtual TVariant Evaluate(const std::wstring& name) = 0;
    std::function<TVariant(const std::wstring& upperName, const std::vector<TVariant>& args)> call;
};
// The engine the product installs; none is installed while the product has no script engine.
using TSchCmpFilterScriptFactory = std::function<std::unique_ptr<ISchCmpFilterScript>()>;
void SetSchCmpFilterScriptFactory(TSchCmpFilterScriptFactory factory);
bool HasSchCmpFilterScript();

// The eight functions a custom filter calls, reading the item and side under test.
class TSchCmpFilterFunctions {
public:
    static const wchar_t* const kDeclarations[8];
    explicit TSchCmpFilterFunctions(int rootLevel) : rootLevel_(rootLevel) {}
    TSchCmpItem* item = nullptr;
    TSourceIndex side = 0;
    // NAME VALUE OBJECTTYPE LEVEL ATTRIBUTE HASATTRIBUTE REGEXPRMATCH CHILDRENCOUNT; an empty
    // value (unassigned) where there is none; throws std::invalid_argument for any other name.
    TVariant Call(const std::wstring& upperName, const std::vector<TVariant>& args) const;

private:
    int rootLevel_;
};

// The text a custom filter's expression is compiled in; its function is "__f__".
std::wstring CustomFilterWrapper(const std::wstring& expression);

// Which nodes of the result trees stay visible.
class TSchCmpFilterer {
public:
    TSchCmpFilterer(const TSchemaCompare& cmp, const TscFilterBar& bar);
    // Compiles a custom filter (when the bar asks for one) with the engine of the factory.
    // False when it does not compile: the text is then drawn red and only the states filter.
    bool PrepareCustom(std::wstring& error);
    bool CustomCompiled() const { return compiled_; }
    // Sets the visibility of every shown item below the top (the children of the trees' root);
    // true when one of them stays visible.
    bool FilterTreeNodes(const std::vector<TSchCmpItem*>& children,
                         const std::function<void(TSchCmpItem*, bool)>& setVisible);
    bool ItemMatchesFilter(TSchCmpItem* item);
    bool TextMatchesFilter(const std::wstring& text, TSourceIndex side) const;
    // Whether a cell's text is drawn with its matches highlighted: column 0 the name, 1 the value.
    bool Highlights(const TSchCmpItem* item, int column) const;
    // The pieces (start, length) of a cell's text that the filter text matched on that side, by
    // that side's name-matching method; none when the text does not match.
    std::vector<std::pair<std::size_t, std::size_t>> MatchMarks(const std::wstring& text, TSourceIndex side) const;
    // The items a tree shows below a node: its children that are not hidden.
    static std::vector<TSchCmpItem*> ShownChildren(const TSchCmpItem* node);

private:
    const TSchemaCompare& cmp_;
    TscFilterBar bar_;
    TCmpObjStates mask_;
    std::unique_ptr<ISchCmpFilterScript> script_;
    TSchCmpFilterFunctions functions_;
    bool compiled_ = false;
    void ShowAll(TSchCmpItem* item, const std::function<void(TSchCmpItem*, bool)>& setVisible);
};

// "Server", "Database" or "Schema".
bool IsContainerItem(const TSchCmpItem& item);

// The filter list dialog's grid: a title row, then one row per filter in seven columns (Name,
// Type, Filter, Equal, Modified, Source, Target; the check columns "1" or "0").
struct TscFilterGrid {
    static const wchar_t* const kColumns[7];
    static const int kWidths[7];
    std::vector<std::vector<std::wstring>> rows; // rows[0] is the title row
    static TscFilterGrid FromFilters(const std::vector<TscFilter>& filters);
    // A row the bar's "New" adds: "New Filter", "Schema object names", no text, no states.
    static std::vector<std::wstring> NewRow();
    void AddNewRow();
    // The list rebuilt from the grid (rows with one non-blank cell); the filter of currentRow in
    // the new list, or -1 when that row was empty.
    int Rebuild(std::vector<TscFilter>& out, int currentRow) const;
};

} // namespace qv
