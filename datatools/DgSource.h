// The sample-data library: one text file per library table in the folder "DataGen\" beside the
// data folder. The first line names the columns (tab-separated), every further line is a row.
// A table file is read once per process (TSampleTables), on first use; a file that could not be
// read is tried again on the next request. Library table names are plain file names only, so
// a project cannot make the generator read a file outside the library folder.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

// The library folder with a trailing separator: the data folder less its "data\", then
// "DataGen\" (SetSampleLibraryDir replaces it; empty puts the default back).
std::wstring SampleLibraryDir();
void SetSampleLibraryDir(const std::wstring& dir);

// The fields of one library line: split at tabs; a field that begins with a double quote runs
// to its closing quote, two quotes inside standing for one.
std::vector<std::wstring> SplitLibraryLine(const std::wstring& line);
// True when name can be a library table: not empty, no path separators, drive colons, wildcards,
// quotes or control characters, not "." or "..".
bool IsLibraryTableName(const std::wstring& name);

class TSampleTable {
public:
    // Reads the table's file; a missing or unreadable file, or a name that is no plain file
    // name, raises std::runtime_error.
    explicit TSampleTable(const std::wstring& tblName);
    // Field col of data line row; empty when the line has fewer fields.
    std::wstring GetCell(int col, int row) const;
    // Appends the column's value of every data line; a missing column raises
    // "Column "x" not found in the library data file "t".".
    void GetColByName(const std::wstring& colName, std::vector<std::wstring>* list) const;
    const std::wstring& Name() const { return FName; }
    const std::vector<std::wstring>& Columns() const { return FColumns; }
    const std::vector<std::wstring>& Data() const { return FData; }

private:
    std::wstring FName;
    std::vector<std::wstring> FColumns;
    std::vector<std::wstring> FData;
};

class TSampleTables {
public:
    static TSampleTables& Instance();
    // The table, read on first use; raises what TSampleTable raises.
    const TSampleTable& GetTable(const std::wstring& tblName);
    // srcName is "table.column" (split at its last "."): appends the column's values, empty ones
    // left out. "Invalid library source: "x"" without a ".".
    void GetLibData(const std::wstring& srcName, std::vector<std::wstring>& list);
    // The library's tables: the files of the folder, named without ".txt".
    std::vector<std::wstring> TableNames() const;
    // Forgets what was read (the folder changed).
    void Reset();

private:
    std::mutex FLock;
    std::map<std::wstring, std::unique_ptr<TSampleTable>> FList; // by upper-cased name
};

} // namespace qv
