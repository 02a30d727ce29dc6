/*
 * Turns an XML or JSON text into table rows by reducing both formats to one stream of calls: a
 * node is entered under a name, may get a value, and is left again. The reader joins the entered
 * names into a path and looks up which tables start a row there and which columns take the value.
 * A row is checked for completeness only when its table's next row starts or the input ends, since
 * its values arrive after it is created. The entry points put the old rows back on failure, pick
 * the format by extension and, for a whole import, start the project's own run afterwards.
 */
#include "impexp/XmlImport.h"

#include <charconv>
#include <pugixml.hpp>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "datatools/DgProject.h"
#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

bool IsAscii(const std::wstring& s) {
    for (wchar_t c : s)
        if (unsigned(c) > 127) return false;
    return true;
}

// The type a text looks like, for a column of no type yet.
TBindType LooksLike(const std::wstring& s) {
    // One leading sign is stepped over, so "-12" counts two digits and gives btInteger, while
    // "1.5" and "2e3" give btFloat. "2024-01-15" fails the scan at its first "-", which follows no
    // exponent letter, and goes on to the date test.
    size_t i = s[0] == L'-' || s[0] == L'+' ? 1 : 0;
    if (i < s.size()) {
        size_t digits = 0, dots = 0, exps = 0;
        bool ok = true;
        for (size_t k = i; k < s.size() && ok; ++k) {
            const wchar_t c = s[k];
            if (c >= L'0' && c <= L'9')
                ++digits;
            else if (c == L'.')
                ++dots;
            else if ((c == L'e' || c == L'E') && digits && k + 1 < s.size())
                ++exps;
            else if ((c == L'-' || c == L'+') && k > 0 && (s[k - 1] == L'e' || s[k - 1] == L'E'))
                ;
            else
                ok = false;
        }
        // A leading zero keeps the text a text ("00123" is a code, not a number).
        const bool leadingZero = s.size() > i + 1 && s[i] == L'0' && s[i + 1] != L'.';
        // "0" and "0.5" still pass as numbers: nothing follows the zero in the first, a point
        // follows it in the second.
        if (ok && digits && !leadingZero) {
            if (!dots && !exps) return btInteger;
            if (dots <= 1 && exps <= 1) return btFloat;
        }
    }
    double dt = 0;
    // The length test comes first so that s[4] exists. A bare "2024" never gets here, having been
    // returned as an integer above.
    if (s.size() >= 7 && s[4] == L'-' && ParseDgDateTime(s, dt)) return btTimestamp;
    for (wchar_t c : s)
        if (unsigned(c) > 127) return btStringW;
    return btString;
}

// Collects rows from Enter, Value and Leave calls. Each Enter needs its Leave, Value belongs
// directly after the Enter of its node, and Finish must come once at the end, or the last row of
// each table goes unchecked and no drops are logged.
class TImportReader {
public:
    TImportReader(TDBManager* dbm, TdgProject& p, TdgTable* only, bool detect, const TDgLogProc& log)
        : dbm_(dbm), p_(p), only_(only), detect_(detect), log_(log) {
        const TDbType db = dbm ? dbm->dbType : dbPostgre;
        for (auto& t : p.Tables) {
            if (only && t.get() != only) continue;
            try {
                t->Validate(db);
            } catch (const std::exception&) {
                // seam-check: allow empty-catch — a table the user has not finished still takes rows.
            }
            if (detect)
                for (TdgColumn* c : t->selCols) {
                    // The keys the reader numbers itself stay integers.
                    if ((c->keys == L'P' || c->keys == L'F') && c->lookupCol.empty()) continue;
                    c->bindtype = btUndefined;
                    c->col_Size = 0;
                }
            // The old rows go as soon as a reader is constructed, so a caller who may need them
            // back has to copy them first.
            t->Data.clear();
            t->last_id = -1;
            tables_.push_back(t.get());
            // Grows in step with tables_: the same index names a table in both, and the path uses
            // refer to tables by that index too.
            dropped_.push_back(0);
        }
    }

    // A node met at path (its value: none for an element without text of its own).
    void Enter(const std::wstring& name) {
        if (!path_.empty()) path_ += L'/';
        path_ += name;
        lens_.push_back(name.size());
        // The pointer stays good while the cache grows, because an unordered_map does not move its
        // elements on a rehash. A use held in spare_ lasts only until the next uncached path is
        // worked out.
        cur_ = &UseOf(path_, spare_);
        // Rows start before the node's value and children are seen, so everything below this node
        // lands in the new row. Several tables may start at one path; they do so in table order,
        // which lets a master listed ahead of its detail have its number ready.
        for (size_t i : cur_->starts) StartRow(i);
    }
    // Writes into the last row of each table concerned, so a path that occurs twice within one row
    // keeps the later value. A null pointer empties the cell, while a pointer to an empty text
    // stores that text.
    void Value(const std::wstring* v) {
        const TPathUse& use = cur_ ? *cur_ : UseOf(path_, spare_);
        for (const auto& [i, k] : use.cells) {
            TdgTable& t = *tables_[i];
            // A column path can only be filled once its table has a row to take it.
            if (t.Data.empty()) continue;
            TdgColumn& c = *t.Columns[k];
            TVariant& cell = t.Data.back()[k];
            if (!v) {
                cell = TVariant();
                continue;
            }
            // An empty text tells nothing about the type, so it leaves the guess as it is.
            // col_Size grows to the longest text met: after "ab" and "abcd" it is 4.
            if (detect_ && !v->empty()) {
                c.SetBindType(LooksLike(*v));
                if (c.col_Size < int(v->size())) c.col_Size = int(v->size());
            } else if ((c.bindtype == btString || c.bindtype == btUndefined) && !IsAscii(*v)) {
                // A text column goes in as wide text once a value needs it.
                c.bindtype = btStringW;
            }
            cell = TVariant(*v);
        }
    }
    void Leave() {
        cur_ = nullptr;
        const size_t n = lens_.back();
        lens_.pop_back();
        // Takes off the last name and the slash before it: "a/b" with n = 1 shrinks from 3
        // characters to 1, leaving "a". A first name has no slash, so the path becomes empty. The
        // stored length is used rather than a search for the last slash because a JSON key may
        // itself contain one.
        path_.resize(path_.size() >= n + 1 ? path_.size() - n - 1 : 0);
    }

    void Finish() {
        for (size_t i = 0; i < tables_.size(); ++i) {
            // No further row will start to trigger this check for the last one.
            DropIncompleteRow(i);
            if (dropped_[i] && log_)
                log_(CountText(dropped_[i]) + L" of " + tables_[i]->name +
                         L" left out: a NOT NULL column had no value there.",
                     3);
        }
    }

private:
    // What a path means to the tables: the tables whose rows it starts, and the table and
    // column pairs its value fills, in table and column order.
    struct TPathUse {
        std::vector<size_t> starts;
        std::vector<std::pair<size_t, size_t>> cells;
    };
    // For a table named "rows/row", the path "rows/row" starts a row, and "rows/row/item/id" fills
    // the column whose lookupCol is "item/id". A column with an empty lookupCol never matches, as
    // the rest of the path has at least one character here.
    TPathUse Work(const std::wstring& path) const {
        TPathUse u;
        for (size_t i = 0; i < tables_.size(); ++i) {
            const TdgTable& t = *tables_[i];
            if (path.size() == t.name.size() && CompareIdentText(path, t.name) == 0) u.starts.push_back(i);
            // The length comparison must stay first: it keeps the index of the slash test inside
            // the path.
            if (path.size() <= t.name.size() + 1 || path[t.name.size()] != L'/' ||
                CompareIdentText(std::wstring_view(path).substr(0, t.name.size()), t.name) != 0)
                continue;
            const std::wstring_view rest = std::wstring_view(path).substr(t.name.size() + 1);
            for (size_t k = 0; k < t.Columns.size(); ++k) {
                const TdgColumn& c = *t.Columns[k];
                if (c.genType != gtSkip && c.lookupCol.size() == rest.size() &&
                    CompareIdentText(c.lookupCol, rest) == 0)
                    u.cells.emplace_back(i, k);
            }
        }
        return u;
    }
    // Paths repeat with every row, so each is worked out once; a document of ever new names
    // stops adding to the cache at its bound and works the rest out each time (into spare).
    const TPathUse& UseOf(const std::wstring& path, TPathUse& spare) {
        // A cached use is never refreshed, so the tables' names and the columns' lookupCol and
        // genType must not change while a reader is at work.
        if (auto it = uses_.find(path); it != uses_.end()) return it->second;
        if (uses_.size() >= kPathCacheBound) return spare = Work(path);
        return uses_.emplace(path, Work(path)).first->second;
    }
    static constexpr size_t kPathCacheBound = 4096;

    static std::wstring CountText(int n) { return std::to_wstring(n) + (n == 1 ? L" row" : L" rows"); }

    void StartRow(size_t i) {
        TdgTable& t = *tables_[i];
        // True only for the table's first row, so the key query runs once per table. The test has
        // to precede the drop below, which may empty Data again and would otherwise cause a second
        // query.
        if (t.Data.empty()) {
            const TdgColumn* key = t.FindKeyCol(L'P');
            if (key) {
                int64_t base = 0;
                if (dbm_ && !t.invalid) {
                    bool ok = false;
                    const std::wstring v =
                        TrimStr(ExecQueryText(*dbm_,
                                              L"SELECT MAX(" + DelimName(key->name, dbm_->dbType) + L") FROM " +
                                                  DelimQualName(t.objPath, dbm_->dbType, false),
                                              &ok));
                    // With a largest key of 42 the first new row gets 43. An empty table yields an
                    // empty text, from which nothing is parsed, and base stays 0, so numbering
                    // starts at 1.
                    const std::string a = EncodeUtf8(v);
                    const auto r = std::from_chars(a.data(), a.data() + a.size(), base);
                    if (!ok) {
                        if (log_)
                            log_(L"The largest key of " + t.objPath + L" could not be read (" + dbm_->lastError +
                                     L"): new keys start at 1.",
                                 3);
                        base = 0;
                    } else if (!v.empty() && (r.ec != std::errc() || r.ptr != a.data() + a.size())) {
                        base = 0;
                    }
                }
                t.last_id = base;
            } else {
                // Without a "P" column the number simply counts rows; detail tables still read it
                // through their master.
                t.last_id = 0;
            }
        }
        // The previous row is finished now, so it is judged before the new one takes its number.
        DropIncompleteRow(i);
        ++t.last_id;
        std::vector<TVariant> row(t.Columns.size());
        // These numbers are only a start: a key column that has a lookupCol is overwritten when
        // its path comes up in the input. With a single table selected, the master is not being
        // read and its last_id says nothing about this input, so "F" cells are left empty.
        for (size_t k = 0; k < t.Columns.size(); ++k) {
            const TdgColumn& c = *t.Columns[k];
            if (c.genType == gtSkip) continue;
            if (c.keys == L'P')
                row[k] = TVariant(int64_t(t.last_id));
            else if (c.keys == L'F' && t.master && !only_)
                row[k] = TVariant(int64_t(t.master->last_id));
        }
        t.Data.push_back(std::move(row));
        t.rowCount = int(t.Data.size());
    }

    void DropIncompleteRow(size_t i) {
        TdgTable& t = *tables_[i];
        if (t.Data.empty()) return;
        const auto& row = t.Data.back();
        // One empty NOT NULL cell is enough to drop the row, and the return keeps it from being
        // counted twice. Skipped columns are never filled, so they are not held against it.
        for (size_t k = 0; k < t.Columns.size(); ++k) {
            const TdgColumn& c = *t.Columns[k];
            if (c.genType != gtSkip && c.not_null && row[k].IsEmpty()) {
                t.Data.pop_back();
                t.rowCount = int(t.Data.size());
                --t.last_id;
                ++dropped_[i];
                return;
            }
        }
    }

    TDBManager* dbm_;
    TdgProject& p_;
    TdgTable* only_;
    bool detect_;
    // Held by reference: the log passed to the constructor has to outlive the reader.
    const TDgLogProc& log_;
    std::vector<TdgTable*> tables_;
    std::vector<int> dropped_;
    std::wstring path_;
    std::vector<size_t> lens_;
    std::unordered_map<std::wstring, TPathUse> uses_;
    TPathUse spare_;
    const TPathUse* cur_ = nullptr; // the use of the path just entered
};

// ---- XML ---------------------------------------------------------------------------------------

void ImportNode(TImportReader& r, const pugi::xml_node& n) {
    // No element or attribute can be called "<value>", so this name cannot clash with a real one.
    // Each piece of text is entered under it, so in mixed content the last piece wins.
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        r.Enter(L"<value>");
        const std::wstring v = DecodeUtf8(n.value());
        r.Value(&v);
        r.Leave();
        return;
    }
    if (n.type() != pugi::node_element) return;
    r.Enter(DecodeUtf8(n.name()));
    // A present element without text of its own holds an empty text.
    const pugi::xml_node first = n.first_child();
    std::wstring v;
    // Only a text that comes first counts as the element's own. With <id>5</id> both "id" and
    // "id/<value>" receive "5"; with <a><b/>x</a> the path "a" gets an empty text and "a/<value>"
    // gets "x".
    if (first && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) v = DecodeUtf8(first.value());
    r.Value(&v);
    // Attributes come before child elements and share their form of path, so a child with an
    // attribute's name replaces the attribute's value.
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        r.Enter(DecodeUtf8(a.name()));
        const std::wstring av = DecodeUtf8(a.value());
        r.Value(&av);
        r.Leave();
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) ImportNode(r, c);
    r.Leave();
}

void ImportXml(TImportReader& r, const std::string& bytes) {
    // The default flags drop text nodes made of white space alone, so the indentation of a
    // formatted file does not turn into values.
    pugi::xml_document doc;
    // Line breaks stay as written (a value keeps its CR LF); the document type is kept as a
    // node only to be refused.
    const pugi::xml_parse_result ok =
        doc.load_buffer(bytes.data(), bytes.size(), (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_eol,
                        pugi::encoding_auto);
    if (!ok)
        throw std::runtime_error(std::string("The XML document is not valid: ") + ok.description() + " at offset " +
                                 std::to_string(ok.offset) + ".");
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_doctype)
            throw std::runtime_error(
                "The XML document declares a document type (DTD), which a data file never "
                "needs; nothing of it was read.");
    // The path starts with the document element's own name, so a table's path has to include it.
    if (const pugi::xml_node top = doc.document_element()) ImportNode(r, top);
}

// ---- JSON --------------------------------------------------------------------------------------

// The reader's events as nodes: a member is a node of its key, an array's elements nodes of the
// array's key.
class TJsonHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TJsonHandler> {
public:
    explicit TJsonHandler(TImportReader& r) : r_(r) {}

    bool Null() { return Scalar(nullptr); }
    bool Bool(bool b) {
        const std::wstring v = b ? L"True" : L"False";
        return Scalar(&v);
    }
    // The parser runs with numbers as strings, so digits arrive here exactly as written and are
    // not rounded through a double.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const std::wstring v = DecodeUtf8(s, n);
        return Scalar(&v);
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        const std::wstring v = DecodeUtf8(s, n);
        return Scalar(&v);
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        key_ = DecodeUtf8(s, n);
        return true;
    }
    // The outermost object adds no name: in {"row":[{"id":1}]} the paths are "row" and "row/id".
    // An inner object is entered under its member's or array's name, and must be entered before
    // its own frame is pushed, since NodeName looks at the enclosing frame.
    bool StartObject() {
        if (!frames_.empty()) {
            r_.Enter(NodeName());
            r_.Value(nullptr);
        }
        frames_.push_back({false, {}});
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        frames_.pop_back();
        // Mirrors StartObject: once the frame is popped, an empty stack means the outermost
        // object, which was never entered.
        if (!frames_.empty()) r_.Leave();
        return true;
    }
    bool StartArray() {
        // The array itself is not entered, only its elements are, hence no Leave in EndArray. The
        // name is copied because key_ changes with the first key inside. An array within an array
        // inherits the outer name, so nested arrays read as one flat list.
        frames_.push_back({true, frames_.empty() ? std::wstring(L"root") : NodeName()});
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        frames_.pop_back();
        return true;
    }

private:
    struct TFrame {
        bool array;
        std::wstring name; // an array's: the name of each of its elements
    };
    const std::wstring& NodeName() const { return frames_.back().array ? frames_.back().name : key_; }
    bool Scalar(const std::wstring* v) {
        if (frames_.empty()) return true; // a document of one value holds no rows
        r_.Enter(NodeName());
        r_.Value(v);
        r_.Leave();
        return true;
    }

    TImportReader& r_;
    std::wstring key_;
    std::vector<TFrame> frames_;
};

void ImportJson(TImportReader& r, std::string bytes, const TDgLogProc& log) {
    size_t skip = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (!IsUtf8Valid(std::string_view(bytes).substr(skip))) {
        bytes = EncodeUtf8(AnsiDecode(bytes));
        skip = 0;
        if (log) log(L"The JSON file is not UTF-8: it was read in the ANSI code page.", 3);
    }
    TJsonHandler h(r);
    rapidjson::Reader reader;
    // The stream reads straight from bytes without a copy, so bytes must stay unchanged during the
    // parse.
    rapidjson::MemoryStream ms(bytes.data() + skip, bytes.size() - skip);
    // Rows are built while the parser runs, so an error late in the text comes after earlier rows
    // were already stored; ImportDataNodes undoes them. Parsing stops after the first complete
    // value, and what follows it is not looked at.
    const rapidjson::ParseResult ok =
        reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag |
                     rapidjson::kParseStopWhenDoneFlag>(ms, h);
    if (!ok)
        throw std::runtime_error(std::string("The JSON document is not valid: ") +
                                 rapidjson::GetParseError_En(ok.Code()) + " at offset " + std::to_string(ok.Offset()) +
                                 ".");
}

} // namespace

void ImportDataNodes(TDBManager* dbm, TdgProject& project, const std::string& bytes, bool json, TdgTable* only,
                     bool detectTypes, const TDgLogProc& log) {
    // Parsed whole before the rows change hands: a bad file leaves the tables' rows as they were.
    std::vector<std::vector<std::vector<TVariant>>> before;
    // Every table is copied, even if only one is read, so that positions in both lists agree when
    // rows are put back.
    for (auto& t : project.Tables) before.push_back(t->Data);
    try {
        TImportReader r(dbm, project, only, detectTypes, log);
        if (json)
            ImportJson(r, bytes, log);
        else
            ImportXml(r, bytes);
        r.Finish();
    } catch (...) {
        for (size_t i = 0; i < project.Tables.size() && i < before.size(); ++i) {
            project.Tables[i]->Data = std::move(before[i]);
            project.Tables[i]->rowCount = int(project.Tables[i]->Data.size());
        }
        // Rethrown as it is, so that the file variant can still recognise a std::runtime_error and
        // put the file name in front.
        throw;
    }
}

void ImportDataNodesFromFile(TDBManager* dbm, TdgProject& project, const std::wstring& fileName, TdgTable* only,
                             bool detectTypes, const TDgLogProc& log) {
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) throw std::runtime_error(EncodeUtf8(L"Cannot load file " + fileName));
    // Looking for separators as well as the point keeps a folder's point from counting: in
    // "my.dir/data" the last hit is the slash, so the file is read as XML.
    const size_t dot = fileName.find_last_of(L"./\\");
    const bool json =
        dot != std::wstring::npos && fileName[dot] == L'.' && EqualAsciiText(fileName.substr(dot + 1), L"json");
    try {
        ImportDataNodes(dbm, project, bytes, json, only, detectTypes, log);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(EncodeUtf8(fileName) + ": " + e.what());
    }
}

bool ImportDataFile(TDBManager& dbm, TdgProject& project, const std::wstring& fileName, const TDgLogProc& log) {
    // Which tables exist first: the key query asks only those.
    project.CheckTablesExist(dbm, true);
    // Runs without type detection and for all tables. A file that cannot be read or parsed leaves
    // here as an exception, not as a false result.
    ImportDataNodesFromFile(&dbm, project, fileName, nullptr, false, log);
    int errors = 0;
    TdgProject::TRunArgs a;
    a.logProc = [&](const std::wstring& m, int type) {
        // The kind of message sits in the low four bits, so 2 and 18 both count as errors. Notes
        // from the reading step go straight to log and are not counted, so dropped rows alone do
        // not make the result false.
        if ((type & 15) == 2) ++errors;
        if (log) log(m, type);
    };
    project.Import(dbm, a);
    return errors == 0 && project.stats.failed == 0;
}

} // namespace qv
