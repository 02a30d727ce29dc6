// The data type map: translates a column type written for one database kind into the type text
// another kind uses for it, carrying length and precision over. Its rules are user-editable
// patterns kept in "QuorvaneDTMap.xml" (the per-user, per-version folder; the factory copy lies in
// the data folder and is copied there on first use):
//
//   <root version="9.2.0" modified="1">
//     <map src-db="ORA" dst-db="SQL" src-type="NUMBER(1..38,0..38)" dst-type="DECIMAL(p,s)"/>
//   </root>
//
// Every child of the root element is one rule, whatever its name. A source pattern names the type
// and, in brackets, the range of each argument ("1..38"), a placeholder ("p") or MAX/ANY; a
// destination pattern either takes the computed arguments in a placeholder group ("(n)", "(p,s)")
// or carries literal ones ("VARCHAR(255)"). Of the rules of a name, the one whose arguments fit the
// concrete type best wins (bounded rules before unbounded, the later-read rule on a tie).
//
// The process reads the map once (LoadDataTypeMap); edits saved later are seen by the next process.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Kinds.h"

namespace qv {

constexpr int kDataTypeMapKinds = 13;
// The code of each TDbType in the file, in TDbType order: "ORA", "SQL", "MY", ...
extern const wchar_t* const DataTypeMapDbCodes[kDataTypeMapKinds];
// The kind whose code equals code ignoring case; throws std::runtime_error
// ("Invalid DB type: \"code\"") for any other text.
TDbType DbTypeFromMapCode(const std::wstring& code);

// One rule from a source pattern to a destination pattern.
class TDataTypeMapEntry {
public:
    TDataTypeMapEntry(const std::wstring& srcPattern, const std::wstring& dstPattern);
    std::wstring srcType;                // what a concrete type's name must equal, ignoring case
    uint8_t srcArgs = 0;                 // arguments the source pattern counts
    int32_t minLen = -1, maxLen = -1;    // range of the first argument; -1 no bound
    int32_t minPrec = -1, maxPrec = -1;  // range of the second argument
    std::wstring dstType;                // the destination with its placeholder group removed
    uint8_t dstArgs = 0, dstArgsPos = 0; // its argument count; 1-based place of the group, 0 none
    int32_t dstLenDiv = 0;               // the length is divided by it (rounded up); 0 none
};

class TDataTypeMap {
public:
    TDataTypeMap() = default;
    TDataTypeMap(const TDataTypeMap&) = delete;
    TDataTypeMap& operator=(const TDataTypeMap&) = delete;
    // Inserted before the rules of the same source name already there, the list kept in order.
    void AddEntry(TDbType srcDb, TDbType dstDb, const std::wstring& srcType, const std::wstring& dstType);
    // The destination type of a concrete source type; empty when no rule applies (the type
    // itself between equal kinds). A Redshift or Greenplum kind without rules of its own uses
    // PostgreSQL's.
    std::wstring GetType(TDbType srcDb, TDbType dstDb, const std::wstring& dataType) const;
    const std::vector<std::unique_ptr<TDataTypeMapEntry>>& Entries(TDbType srcDb, TDbType dstDb) const {
        return FMap[srcDb][dstDb];
    }

private:
    std::vector<std::unique_ptr<TDataTypeMapEntry>> FMap[kDataTypeMapKinds][kDataTypeMapKinds];
};

using TDataTypeMapAdd =
    std::function<void(TDbType srcDb, TDbType dstDb, const std::wstring& srcPattern, const std::wstring& dstPattern)>;
// Calls addEntry for every rule of the file in document order. An entry that fails (an unknown
// code, a missing attribute, a failing callback) writes "Data map entry error (...): reason" to
// the log and ends the reading; what was added stays. A file that is missing, not well-formed or
// without root element adds nothing. No DTD is read and no entity but the predefined ones expanded.
void ReadDataTypeMap(const std::wstring& fileName, const TDataTypeMapAdd& addEntry);
// The process-wide map, read on first use from the user's file (copied from the factory file
// when it does not exist yet). Never null.
TDataTypeMap& LoadDataTypeMap();
// Replaces the process-wide map (tests; nullptr forgets it so that the next use reads the file).
void SetDataTypeMap(std::unique_ptr<TDataTypeMap> map);
// dataType unchanged between equal kinds, else the process-wide map's GetType.
std::wstring MapDataType(TDbType srcDb, TDbType dstDb, const std::wstring& dataType);
// result := MapDataType; false when that is empty, and result is then SQL Server's mapping of
// "VARCHAR(255)" for the destination (so a SQL Server destination always gets VARCHAR(255)).
bool ConvertDataType(TDbType srcDb, TDbType dstDb, const std::wstring& dataType, std::wstring& result);
// The source names of every rule from dbType, by destination kind and list order (names repeat).
void GetMappedTypeNames(TDbType dbType, std::vector<std::wstring>& list);

} // namespace qv
