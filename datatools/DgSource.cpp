// Source data for generation: foreign-key and lookup sources read from the database through the
// result-set store (values stay whole and typed, whatever tabs or line breaks they hold),
// library sources from the sample-data files, the words dictionary, and the library store.
#include "datatools/DgSource.h"

#include <algorithm>
#include <filesystem>

#include "datatools/DgProject.h"
#include "db/DbHelpers.h"
#include "db/sql/dbUtils.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// Collects the value lists that column generators draw from and keeps them in one cache per
// project. A library column goes from its "table.column" name through a process-wide table store
// to a text file. Lookup and foreign-key columns go through a SELECT, and rows already generated
// for earlier tables can join the result. The project's cache owns the lists while columns hold
// only raw pointers into it, so a column's list is good only while its cache entry lives. The
// folder override is shared by the whole process, and changing it also empties the table store.
std::wstring& LibraryDirOverride() {
    static std::wstring dir;
    return dir;
}

// Folds a name for use as a map key, so that "Cities" and "CITIES" reach one cached table.
std::wstring UpperKey(const std::wstring& s) {
    std::wstring k = s;
    for (wchar_t& c : k) c = IdentUpper(c);
    return k;
}

} // namespace

std::wstring SampleLibraryDir() {
    if (!LibraryDirOverride().empty()) return LibraryDirOverride();
    std::wstring d = GetDataDir();
    // Cuts the last folder by its length, five characters for "data\" with its separator:
    // "C:\App\data\" becomes "C:\App\" before the library folder is added. A shorter path is left
    // whole.
    if (d.size() >= 5) d.erase(d.size() - 5);
    return d + L"DataGen\\";
}

// Cached tables are keyed by name alone, without their folder. The store has to be emptied here,
// or it would go on serving the files of the former folder.
void SetSampleLibraryDir(const std::wstring& dir) {
    LibraryDirOverride() = dir;
    TSampleTables::Instance().Reset();
}

// Each turn of the loop takes one field and leaves the index on the tab after it or at the end of
// the line. An empty line gives one empty field, never an empty vector.
std::vector<std::wstring> SplitLibraryLine(const std::wstring& line) {
    std::vector<std::wstring> out;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        std::wstring v;
        if (i < n && line[i] == L'"') {
            ++i;
            while (i < n) {
                // A quote followed by a second one adds a single quote character and the field
                // goes on; a lone one closes it, so "a""b" reads as a"b. A field whose closing
                // quote is missing runs to the end of the line, tabs included.
                if (line[i] == L'"') {
                    if (i + 1 < n && line[i + 1] == L'"') {
                        v += L'"';
                        i += 2;
                        continue;
                    }
                    // Text between the closing quote and the next tab is kept as part of the
                    // field: "ab"c gives abc.
                    ++i;
                    break;
                }
                v += line[i++];
            }
            while (i < n && line[i] != L'\t') v += line[i++];
        } else {
            const size_t tab = line.find(L'\t', i);
            const size_t e = tab == std::wstring::npos ? n : tab;
            v = line.substr(i, e - i);
            i = e;
        }
        out.push_back(std::move(v));
        if (i >= n) break;
        ++i; // the tab
        // A line that ends in a tab has one more, empty field after it, so "a" and a tab give two
        // fields.
        if (i == n) {
            out.emplace_back();
            break;
        }
    }
    return out;
}

// Two points in a row are refused anywhere in the name, so "a..b" fails as well, while single
// points pass: "geo.cities" is accepted.
bool IsLibraryTableName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    for (wchar_t c : name)
        if (c < 32 || c == L'\\' || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' ||
            c == L'>' || c == L'|')
            return false;
    return name.find(L"..") == std::wstring::npos;
}

// The name is checked before a path is built from it. Only the header is split into fields here;
// data lines are kept raw and split whenever they are read.
TSampleTable::TSampleTable(const std::wstring& tblName) : FName(tblName) {
    if (!IsLibraryTableName(tblName))
        throw std::runtime_error(EncodeUtf8(L"Invalid library table \"" + tblName + L"\""));
    const std::wstring file = SampleLibraryDir() + tblName + L".txt";
    std::wstring text;
    if (!LoadFileText(file, text)) throw std::runtime_error(EncodeUtf8(L"Cannot open file \"" + file + L"\""));
    size_t b = 0;
    bool header = true;
    while (b < text.size()) {
        size_t e = text.find_first_of(L"\r\n", b);
        if (e == std::wstring::npos) e = text.size();
        std::wstring line = text.substr(b, e - b);
        // CR LF counts as one line break, a lone CR or LF as one each. A break at the very end
        // adds no row, but a blank line in between becomes a data row with one empty field. Lines
        // are cut before quotes are looked at, so a quoted field cannot hold a line break.
        b = e < text.size() && text[e] == L'\r' && e + 1 < text.size() && text[e + 1] == L'\n' ? e + 2 : e + 1;
        if (header) {
            header = false;
            std::vector<std::wstring> names = SplitLibraryLine(line);
            for (auto& nm : names) nm = TrimStr(nm);
            // A header that ends in a tab would otherwise leave a nameless last column.
            if (!names.empty() && names.back().empty()) names.pop_back();
            FColumns = std::move(names);
            continue;
        }
        FData.push_back(std::move(line));
    }
}

// Splits the whole line for one cell, so reading a row cell by cell repeats that work each time. A
// row or column out of range gives an empty string, not an error.
std::wstring TSampleTable::GetCell(int col, int row) const {
    if (row < 0 || size_t(row) >= FData.size() || col < 0) return {};
    const auto f = SplitLibraryLine(FData[size_t(row)]);
    return size_t(col) < f.size() ? f[size_t(col)] : std::wstring();
}

void TSampleTable::GetColByName(const std::wstring& colName, std::vector<std::wstring>* list) const {
    int col = -1;
    // Stops at the first match, so of two columns with equal names the left one is used.
    for (size_t i = 0; i < FColumns.size() && col < 0; ++i)
        if (EqualIdentText(FColumns[i], colName)) col = int(i);
    if (col < 0)
        throw std::runtime_error(
            EncodeUtf8(L"Column \"" + colName + L"\" not found in the library data file \"" + FName + L"\"."));
    // The column is looked up before this test, so a call with a null list still raises the error
    // for an unknown column.
    if (!list) return;
    for (const auto& line : FData) {
        const auto f = SplitLibraryLine(line);
        // A short line adds an empty value too, which keeps the added values in step with the data
        // lines.
        list->push_back(size_t(col) < f.size() ? f[size_t(col)] : std::wstring());
    }
}

TSampleTables& TSampleTables::Instance() {
    static TSampleTables t;
    return t;
}

// The lock is held through the file read, so two threads asking for the same table read it once.
// The table sits behind a unique_ptr and keeps its address while the map grows; the returned
// reference ends with Reset.
const TSampleTable& TSampleTables::GetTable(const std::wstring& tblName) {
    std::lock_guard<std::mutex> g(FLock);
    const std::wstring key = UpperKey(tblName);
    auto it = FList.find(key);
    if (it != FList.end()) return *it->second;
    auto t = std::make_unique<TSampleTable>(tblName);
    const TSampleTable& ref = *t;
    FList.emplace(key, std::move(t));
    return ref;
}

void TSampleTables::GetLibData(const std::wstring& srcName, std::vector<std::wstring>& list) {
    // The last point divides the two names, so the table may contain points but the column may
    // not: "geo.cities.name" is column "name" of table "geo.cities".
    const size_t dot = srcName.rfind(L'.');
    if (dot == std::wstring::npos)
        throw std::runtime_error(EncodeUtf8(L"Invalid library source: \"" + srcName + L"\""));
    const std::wstring table = srcName.substr(0, dot), column = srcName.substr(dot + 1);
    if (!IsLibraryTableName(table))
        throw std::runtime_error(EncodeUtf8(L"Invalid library source: \"" + srcName + L"\""));
    GetTable(table).GetColByName(column, &list);
    // Blank lines and short rows arrive as empty strings and are removed here. The sweep covers
    // the whole list, including entries the caller had put in before.
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::wstring& s) { return s.empty(); }), list.end());
}

std::vector<std::wstring> TSampleTables::TableNames() const {
    std::vector<std::wstring> names;
    std::error_code ec;
    namespace fs = std::filesystem;
    std::wstring dir = SampleLibraryDir();
    // The folder is opened with an error code, so a missing one gives an empty list instead of an
    // exception.
    for (const auto& e : fs::directory_iterator(fs::path(dir), ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::wstring file = e.path().filename().wstring();
        // The length test keeps a file called just ".txt" from giving an empty table name.
        if (file.size() > 4 && EqualAsciiText(file.substr(file.size() - 4), L".txt"))
            names.push_back(file.substr(0, file.size() - 4));
    }
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return CompareIdentText(a, b) < 0; });
    return names;
}

void TSampleTables::Reset() {
    std::lock_guard<std::mutex> g(FLock);
    FList.clear();
}

// ---- the sources of a table -----------------------------------------------------------------

namespace {

// The last three parts of a path: table, schema, database (missing ones empty).
struct TPathParts {
    std::wstring table, schema, db;
};

TPathParts PartsOf(const std::wstring& path) {
    TPathParts p;
    std::wstring rest = path;
    p.table = CutLastName(rest);
    if (!rest.empty()) p.schema = CutLastName(rest);
    if (!rest.empty()) p.db = CutLastName(rest);
    return p;
}

// The source table's quoted name, its missing parts taken from the table's own path.
std::wstring CompletePath(const std::wstring& source, const std::wstring& own, TDBManager& dbm) {
    TPathParts s = PartsOf(source);
    const TPathParts o = PartsOf(own);
    // With the source "orders" and the own table "shop.dbo.items" the result is shop.dbo.orders,
    // each part quoted.
    if (s.schema.empty()) s.schema = o.schema;
    if (s.db.empty()) s.db = o.db;
    std::wstring name = DelimName(s.table, dbm.dbType);
    if (s.schema.empty()) return name;
    name = DelimName(s.schema, dbm.dbType) + L"." + name;
    // PostgreSQL stops at the schema, because a statement there reaches only the connected
    // database.
    if (s.db.empty() || dbm.isPG()) return name;
    return DelimName(s.db, dbm.dbType) + L"." + name;
}

std::wstring SourceTablePath(const std::wstring& lookupCol) {
    std::wstring rest = lookupCol;
    CutLastName(rest);
    return rest;
}

std::wstring SourceColumnName(const std::wstring& lookupCol) {
    std::wstring rest = lookupCol;
    return CutLastName(rest);
}

} // namespace

// Gives every lookup column and foreign-key group that has no list yet its source rows, from the
// project's cache or by a query. curIdx is this table's place in the project; zero or less leaves
// out the rows generated for other tables. A column whose list cannot be had raises EdgValidate.
void TdgTable::CacheLookup(TDBManager& dbm, int curIdx) {
    for (auto& c : Columns) c->lookupData = nullptr;
    TdgProject& prj = *FProject;
    for (size_t ci = 0; ci < Columns.size(); ++ci) {
        TdgColumn* c = Columns[ci].get();
        // A nonzero fk_col_num marks a member of a group that was served already: point numbers
        // the later columns too, so the loop passes over them when it reaches them.
        if (!(c->genType == gtLookupTable || (c->genType == gtForeignKey && c->fk_col_num == 0))) continue;
        // The key group: the later columns of the same multi-column foreign key.
        std::vector<TdgColumn*> group{c};
        if (c->genType == gtForeignKey && c->fk_index > 0)
            for (size_t j = ci + 1; j < Columns.size(); ++j)
                if (Columns[j]->genType == gtForeignKey && Columns[j]->fk_index == c->fk_index)
                    group.push_back(Columns[j].get());
        // Hands one list to the whole group and tells each column which value of the tuple is its
        // own. A key of three columns gets 1, 2 and 3, a single column gets 0.
        auto point = [&](TSourceRows* list) {
            for (size_t g = 0; g < group.size(); ++g) {
                group[g]->FData = list;
                group[g]->fk_col_num = group.size() > 1 ? int(g) + 1 : 0;
            }
        };
        // A group's list holds its columns' tuples: the key names every column's source.
        std::wstring key = c->lookupCol;
        for (size_t g = 1; g < group.size(); ++g) key += L"\t" + group[g]->lookupCol;
        if (auto it = prj.FCacheData.find(key); it != prj.FCacheData.end()) {
            point(it->second.get());
            continue;
        }
        if (TrimStr(c->lookupCol).empty()) throw EdgValidate(c, L"Lookup source is not specified.", fiSource, this);
        const std::wstring source = CompletePath(SourceTablePath(c->lookupCol), objPath, dbm);
        std::vector<std::wstring> colNames;
        for (TdgColumn* g : group) colNames.push_back(SourceColumnName(g->lookupCol));
        std::wstring list;
        for (auto& n : colNames) list += (list.empty() ? L"" : L",") + DelimName(n, dbm.dbType);
        // The server drops duplicates, except for binary values, since several servers refuse
        // DISTINCT on large binary types.
        const std::wstring sql =
            L"SELECT " + std::wstring(c->bindtype == btBinary ? L"" : L"DISTINCT ") + list + L" FROM " + source;
        auto rows = std::make_unique<TSourceRows>(int(group.size()));
        std::unique_ptr<TTableData> td;
        {
            TNoLog quiet(dbm);
            td = ExecQueryTable(dbm, sql, 0);
        }
        if (!td) {
            std::wstring msg = L"Error loading column data.";
            if (!dbm.lastError.empty()) msg += L" " + dbm.lastError;
            throw EdgValidate(c, msg, fiSource, this);
        }
        // The list is filled cell by cell. A column absent from the result adds an empty value, as
        // a missing cell would shift all the tuples after it.
        for (int r = 0; r < td->RowsCnt(); ++r)
            for (int f = 0; f < int(group.size()); ++f)
                rows->Add(f < td->ColsCnt() ? td->GetCellValue(f, r, false) : TVariant());
        td.reset();
        // Rows generated for earlier tables of a script count as source rows.
        if (curIdx > 0)
            for (int ti = 0; ti < curIdx && ti <= prj.Last(); ++ti) {
                TdgTable& other = *prj.Items(ti);
                // Both paths are completed from this table's own, so "orders" and "dbo.orders"
                // match when this table lies in dbo.
                if (!EqualIdentText(CompletePath(other.objPath, objPath, dbm), source)) continue;
                std::vector<int> pos;
                for (auto& n : colNames) {
                    int at = -1;
                    for (TdgColumn* s : other.selCols)
                        if (EqualIdentText(s->name, n)) at = s->data_index;
                    pos.push_back(at);
                }
                // A tuple needs all its columns, so a table that does not generate one of them
                // adds nothing.
                if (std::find(pos.begin(), pos.end(), -1) != pos.end()) continue;
                for (auto& dataRow : other.Data)
                    for (int p : pos) rows->Add(size_t(p) < dataRow.size() ? dataRow[size_t(p)] : TVariant());
            }
        // Has to come before the Empty test below, so that a source left without rows here is
        // reported as having no data.
        rows->RemoveEmptyRows();
        const bool self = EqualIdentText(source, CompletePath(objPath, objPath, dbm));
        if (self) {
            // A self-reference: the values generated for the referenced column join the list.
            TdgColumn* target = nullptr;
            for (TdgColumn* s : selCols)
                if (DelimName(s->name, dbm.dbType) == DelimName(colNames[0], dbm.dbType)) target = s;
            // For a self-reference the list may still be empty, because the table's own new values
            // will fill it. That works only when the referenced column is among the generated
            // ones.
            if (!target)
                throw EdgValidate(c,
                                  L"Self-referenced column is not generated. Please populate the source table first, "
                                  L"or select a different lookup data source.",
                                  fiSource, this);
            target->lookupData = rows.get();
        } else if (rows->Empty()) {
            throw EdgValidate(c,
                              L"Lookup source data not found. Please populate the source table first, or select a "
                              L"different lookup data source.",
                              fiSource, this);
        }
        // Taken before the move, which leaves rows null but does not change the list's address.
        // Storing comes after the checks, so a source that raised an error is not cached.
        TSourceRows* ptr = rows.get();
        prj.FCacheData[key] = std::move(rows);
        point(ptr);
    }
}

// Works in two passes, first the library columns, then the random text columns made of words. Both
// use the same cache as the lookup lists, under keys of their own: a leading point for library
// sources and "!" for the dictionary.
void TdgTable::CacheLibData() {
    TdgProject& prj = *FProject;
    for (auto& cp : Columns) {
        TdgColumn* c = cp.get();
        if (c->genType != gtLibraryData) continue;
        const std::wstring key = L"." + c->lookupCol;
        if (auto it = prj.FCacheData.find(key); it != prj.FCacheData.end()) {
            c->FData = it->second.get();
            continue;
        }
        if (TrimStr(c->lookupCol).empty())
            throw EdgValidate(c, L"Library data source is not specified.", fiSource, this);
        std::vector<std::wstring> values;
        // The table store raises plain runtime errors. They are turned into EdgValidate here so
        // that the message is tied to its column and table.
        try {
            TSampleTables::Instance().GetLibData(c->lookupCol, values);
        } catch (const std::exception& e) {
            throw EdgValidate(c, ExceptionText(e), fiSource, this);
        }
        if (values.empty())
            throw EdgValidate(c,
                              L"Lookup source data not found. Please populate the source file first, or select a "
                              L"different lookup data source.",
                              fiSource, this);
        auto rows = std::make_unique<TSourceRows>(1);
        rows->cells.reserve(values.size());
        // The strings are moved out, so values must not be read after this loop.
        for (auto& v : values) rows->Add(TVariant(std::move(v)));
        c->FData = rows.get();
        prj.FCacheData[key] = std::move(rows);
    }
    for (auto& cp : Columns) {
        TdgColumn* c = cp.get();
        if (!(c->genType == gtRandom && c->randText == rtWords &&
              (c->bindtype == btString || c->bindtype == btStringW)))
            continue;
        if (auto it = prj.FCacheData.find(L"!"); it != prj.FCacheData.end()) {
            c->FData = it->second.get();
            continue;
        }
        auto rows = std::make_unique<TSourceRows>(1);
        const std::wstring& d = prj.dictWords;
        size_t i = 0;
        // Characters up to code 32 separate words, so blanks, tabs and line breaks all do, and a
        // run of them counts once.
        while (i < d.size()) {
            while (i < d.size() && d[i] <= 32) ++i;
            const size_t b = i;
            while (i < d.size() && d[i] > 32) ++i;
            if (i > b) rows->Add(TVariant(d.substr(b, i - b)));
        }
        if (rows->Empty()) throw EdgValidate(c, L"Words dictionary is empty.", fiSource, this);
        c->FData = rows.get();
        prj.FCacheData[L"!"] = std::move(rows);
    }
}

} // namespace qv
