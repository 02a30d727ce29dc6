// The factory catalogue queries: file name -> database kind, query kind and minimum version.
#include "assist/cache/FactoryQueries.h"

#include "foundation/MySysUtils.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {

namespace {

// A folder may serve several kinds. Greenplum keeps the PostgreSQL catalogue of the release it
// is built on and reports that release as its server version (6 is 9.4, 7 is 12), so the same
// texts and version variants fit it. Redshift's leader node keeps the 8.0 catalogue (no LATERAL,
// no WITH ORDINALITY, no pg_proc.prokind) and reports 8.0.2 whatever its release, so it has texts
// of its own over that catalogue and its own system views, and no version variants.
const struct {
    // The same folder may stand in several rows; its query files are then loaded once for each
    // row's kind, as separate objects.
    const char* folder;
    TDbType db;
} kFolders[] = {
    {"oracle", dbOracle},     {"postgresql", dbPostgre}, {"postgresql", dbGreenplum}, {"mysql", dbMySql},
    {"redshift", dbRedshift}, {"sqlite", dbSqlite},      {"sqlserver", dbSqlServer},  {"db2", dbDB2},
    {"sybase", dbSybASE},     {"sqlanywhere", dbSybASA}, {"netezza", dbNetezza},      {"teradata", dbTeradata},
    {"access", dbAccess},
};
// File names of the query kinds, by TQueryType: the option keys, then the two Oracle queries
// that the options find by caption.
const char* const kKindKeys[qtObjArgs + 1] = {
    "",
    "qtDatabases",
    "qtSchemas",
    "qtObjects",
    "qtColumns",
    "qtArguments",
    "qtPackage",
    "qtJoins",
    "qtDDL",
    "qtSynonym",
    "qtContext",
    "qtObjType",
    "qtRecCount",
    "qtObjInfo",
    "qtTblObjects",
    "qtSessionID",
    "qtSessions",
    "qtTriggers",
    "qtSrvObjects",
    "qtDbObjects",
    "qtSchObjects",
    "qtPackage2",
    "qtObjArgs",
};
// Indexed directly by TDbType when captions are built, so the order must follow that enumeration
// and a new kind needs its name at the matching place.
const wchar_t* const kDbNames[] = {
    L"Oracle",     L"SQL Server",      L"MySQL",  L"DB2",     L"Sybase ASE", L"Sybase ASA", L"MS Access",
    L"PostgreSQL", L"Amazon Redshift", L"SQLite", L"Netezza", L"Teradata",   L"Greenplum"};

// "major[.minor]" with each part a number the server-version word holds (16 bits); 0 for
// anything else, so a mistyped or overflowing version is refused instead of read as another one.
uint32_t FileVersion(const std::string& v) {
    // "9.4" gives 9 * 65536 + 4 = 589828 and "12" gives 786432, with the minor part left at 0. A
    // plain "0" also returns 0 and so counts as refused.
    uint32_t part[2] = {0, 0};
    size_t i = 0;
    for (int k = 0; k < 2; ++k) {
        const size_t from = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            part[k] = part[k] * 10 + uint32_t(v[i] - '0');
            // Checked after each digit, so the part is at most 65535 before the next
            // multiplication and cannot overflow 32 bits.
            if (part[k] > 0xFFFF) return 0;
            ++i;
        }
        // No digit was read for this part, as in ".4" or an empty text.
        if (i == from) return 0;
        if (i == v.size()) break;
        // Only a dot after the major part may follow; this refuses "9.4.1" and "9x".
        if (k == 1 || v[i] != '.') return 0;
        ++i;
        // Refuses a trailing dot, as in "9.".
        if (i == v.size()) return 0;
    }
    return (part[0] << 16) | part[1];
}

// A file's text with Windows line ends, as the options editor writes them, whatever the checkout
// gave the file; no trailing line ends. False with err when it cannot be read or is empty.
bool ReadFactoryText(const std::filesystem::path& file, std::wstring& out, std::wstring& err) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // Streaming from rdbuf does not change the state of in, so this test catches a file that could
    // not be opened. An empty file passes it and is refused by the next test.
    if (!in.good() && !in.eof()) {
        err = L"Cannot read " + DecodeUtf8(file.string());
        return false;
    }
    if (ss.str().find_first_not_of(" \t\r\n") == std::string::npos) {
        err = L"Empty query file " + DecodeUtf8(file.string());
        return false;
    }
    out.clear();
    // Dropping each CR and adding one before each LF turns both "a\nb" and "a\r\nb" into the same
    // text. The header parsers below search for CR LF and depend on this.
    for (wchar_t ch : DecodeUtf8(ss.str())) {
        if (ch == L'\r') continue;
        if (ch == L'\n') out += L'\r';
        out += ch;
    }
    while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r')) out.pop_back();
    return true;
}

} // namespace

// Works all or nothing: queries gather in got and reach out only when every file was accepted, so
// a failure leaves out as it was. New queries are added after those already there.
bool LoadFactoryQueries(const std::string& dir, std::vector<std::unique_ptr<TQueryPref>>& out, std::wstring& err) {
    namespace fs = std::filesystem;
    std::vector<std::unique_ptr<TQueryPref>> got;
    for (const auto& f : kFolders) {
        fs::path folder = fs::path(dir) / f.folder;
        std::error_code ec;
        // A kind without a folder is passed over without an error.
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            // Testing the extension first lets subfolders such as templates and schcmp pass
            // unnoticed, while a folder whose own name ends in .sql is reported.
            if (e.path().extension() != ".sql") continue;
            if (!e.is_regular_file(ec)) {
                err = L"Not a query file: " + DecodeUtf8(e.path().string());
                return false;
            }
            files.push_back(e.path());
        }
        // Directory order is unspecified, so sorting makes the result repeatable. A base file
        // precedes its variants because '.' sorts before '@', but the variants compare as text:
        // @12 comes before @9.4.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            std::string stem = file.stem().string();
            std::string kind = stem.substr(0, stem.find('@'));
            uint32_t minVer = 0;
            if (stem.find('@') != std::string::npos) {
                std::string v = stem.substr(stem.find('@') + 1);
                minVer = FileVersion(v);
                if (!minVer) {
                    err = L"Bad version in " + DecodeUtf8(file.string());
                    return false;
                }
            }
            int q = 0;
            // Starts at 1 because entry 0 is an empty string: a file named "@12.sql" has an empty
            // kind and must end up as unknown.
            for (int k = 1; k <= qtObjArgs; ++k)
                if (kind == kKindKeys[k]) q = k;
            if (!q) {
                err = L"Unknown query kind in " + DecodeUtf8(file.string());
                return false;
            }
            if (q > kQueryKinds && f.db != dbOracle) {
                err = L"Only Oracle has " + DecodeUtf8(file.string());
                return false;
            }
            auto p = std::make_unique<TQueryPref>(nullptr);
            p->dbType = f.db;
            p->queryType = TQueryType(q);
            p->minVer = minVer;
            if (!ReadFactoryText(file, p->queryText, err)) return false;
            // Skips the "qt" prefix, so Oracle's "qtColumns" becomes the caption "Oracle Columns".
            // A fixed caption takes precedence, since the options look some queries up by it.
            std::string bare = kKindKeys[q] + 2;
            p->FCaption = FixedQueryCaption(q)
                              ? std::wstring(FixedQueryCaption(q))
                              : std::wstring(kDbNames[f.db]) + L" " + std::wstring(bare.begin(), bare.end());
            got.push_back(std::move(p));
        }
    }
    for (auto& p : got) out.push_back(std::move(p));
    return true;
}

// Follows the same all-or-nothing rule as LoadFactoryQueries, but accepts any file name, because
// the name only supplies the caption.
bool LoadFactoryTemplates(const std::string& dir, std::vector<TFactoryTemplate>& out, std::wstring& err) {
    namespace fs = std::filesystem;
    std::vector<TFactoryTemplate> got;
    for (const auto& f : kFolders) {
        const fs::path folder = fs::path(dir) / f.folder / "templates";
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".sql") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            TFactoryTemplate t;
            t.dbType = f.db;
            std::wstring name = DecodeUtf8(file.stem().string());
            // A file "create_table.sql" thus gets the caption "(create table)".
            for (wchar_t& c : name)
                if (c == L'_') c = L' ';
            t.caption = L"(" + name + L")";
            if (!ReadFactoryText(file, t.body, err)) return false;
            got.push_back(std::move(t));
        }
    }
    for (auto& t : got) out.push_back(std::move(t));
    return true;
}

namespace {

// Reads leading "-- key: value" lines into the rule's fields and takes the rest as its query. On
// failure r may be partly filled, so the caller must discard it. When a key is repeated, the last
// value stands.
bool ReadSchCmpRule(const std::filesystem::path& file, TFactorySchCmpRule& r, std::wstring& err) {
    std::wstring text;
    if (!ReadFactoryText(file, text, err)) return false;
    const std::wstring where = DecodeUtf8(file.string());
    std::size_t pos = 0;
    // The header ends at the first line that does not start with "-- ". A comment line with a
    // colon directly below the header is still read as a key, and is refused if that key is
    // unknown.
    while (pos < text.size() && text.compare(pos, 3, L"-- ") == 0) {
        std::size_t end = text.find(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = text.substr(pos + 3, end - pos - 3);
        // Only the first colon divides the line, so a value such as a condition may hold colons
        // itself.
        const std::size_t colon = line.find(L':');
        if (colon == std::wstring::npos) break; // a plain comment: the text begins here
        const std::wstring key = TrimStr(line.substr(0, colon));
        const std::wstring value = TrimStr(line.substr(colon + 1));
        // Accepts digits only, so an empty value or a minus sign is refused and the field keeps
        // its default.
        auto number = [&](int32_t& into) {
            if (value.empty() || value.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
            into = std::stoi(value);
            return true;
        };
        // Accepts exactly 0 or 1; words such as "true" are refused.
        auto flag = [&](bool& into) {
            if (value != L"0" && value != L"1") return false;
            into = value == L"1";
            return true;
        };
        // Stays true for the text keys, which take any value, even an empty one.
        bool ok = true;
        if (key == L"caption")
            r.caption = value;
        else if (key == L"enabled")
            ok = flag(r.enabled);
        else if (key == L"qType")
            ok = number(r.qType);
        else if (key == L"oType")
            r.oType = value;
        else if (key == L"linkByVal")
            ok = number(r.linkByVal);
        else if (key == L"hasValue")
            ok = flag(r.hasValue);
        else if (key == L"templType")
            r.templType = value;
        else if (key == L"hidden")
            ok = flag(r.hidden);
        else if (key == L"noCompare")
            ok = flag(r.noCompare);
        else if (key == L"minVer")
            ok = (r.minVer = FileVersion(EncodeUtf8(value))) != 0;
        else if (key == L"condition")
            r.condition = value;
        else if (key == L"pathNameCnt")
            ok = number(r.pathNameCnt);
        else if (key == L"loadedObj")
            r.loadedObj = value;
        else if (key == L"nameColumn")
            r.nameColumn = value;
        else {
            err = L"Unknown key \"" + key + L"\" in " + where;
            return false;
        }
        if (!ok) {
            err = L"Bad value of \"" + key + L"\" in " + where;
            return false;
        }
        // Steps over the CR LF to the next line. When the header reaches the end of the text, pos
        // becomes its size and the query below is empty, which is accepted.
        pos = end == text.size() ? end : end + 2;
    }
    r.query = text.substr(pos);
    if (r.caption.empty()) {
        err = L"No caption in " + where;
        return false;
    }
    return true;
}

} // namespace

// Each set needs a set.txt with its caption and takes its rules from the .sql files beside it. One
// bad file fails the whole load and leaves out unchanged.
bool LoadFactorySchCmpSets(const std::string& dir, std::vector<TFactorySchCmpSet>& out, std::wstring& err) {
    namespace fs = std::filesystem;
    std::vector<TFactorySchCmpSet> got;
    for (const auto& f : kFolders) {
        // One set a folder: the folder's first kind (PostgreSQL's serves Redshift and Greenplum).
        bool first = true;
        // Rows are compared by address, so a row is first only if no earlier one names the same
        // folder; the Greenplum row is therefore skipped after the PostgreSQL one.
        for (const auto& g : kFolders)
            if (&g < &f && std::string(g.folder) == f.folder) first = false;
        const fs::path folder = fs::path(dir) / f.folder / "schcmp";
        std::error_code ec;
        if (!first || !fs::is_directory(folder, ec)) continue;
        TFactorySchCmpSet set;
        set.dbType = f.db;
        std::wstring head;
        if (!ReadFactoryText(folder / "set.txt", head, err)) return false;
        std::size_t pos = 0;
        while (pos < head.size()) {
            std::size_t end = head.find(L"\r\n", pos);
            if (end == std::wstring::npos) end = head.size();
            const std::wstring line = head.substr(pos, end - pos);
            // Moved on before the line is examined, so that objTypes below can take everything
            // from the following line to the end.
            pos = end == head.size() ? end : end + 2;
            if (line.rfind(L"caption:", 0) == 0) {
                set.caption = TrimStr(line.substr(8));
            } else if (line.rfind(L"useCache:", 0) == 0) {
                // Any value other than 1, including an empty one, means false; unlike a rule's
                // flags it is not reported.
                set.useCache = TrimStr(line.substr(9)) == L"1";
            } else if (line.rfind(L"objTypes:", 0) == 0) {
                // Must be the last key in set.txt, because the lines after it become its value
                // unparsed. Text on the key's own line is ignored.
                set.objTypes = head.substr(pos);
                break;
            } else if (!TrimStr(line).empty() && line.rfind(L"#", 0) != 0) {
                err = L"Unknown line \"" + line + L"\" in " + DecodeUtf8((folder / "set.txt").string());
                return false;
            }
        }
        if (set.caption.empty()) {
            err = L"No caption in " + DecodeUtf8((folder / "set.txt").string());
            return false;
        }
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(folder, ec))
            if (e.path().extension() == ".sql") files.push_back(e.path());
        // The rules keep this order in the set, so the file names decide it.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            TFactorySchCmpRule r;
            if (!ReadSchCmpRule(file, r, err)) return false;
            set.rules.push_back(std::move(r));
        }
        got.push_back(std::move(set));
    }
    for (auto& s : got) out.push_back(std::move(s));
    return true;
}

// Gives pref one query for each kind of its database, preferring the base text without a minimum
// version. Where only variants exist, the first in load order is used.
void BindFactoryQueries(TAssistPref& pref, std::vector<std::unique_ptr<TQueryPref>>& all,
                        std::vector<TQueryPref*>& view) {
    view.clear();
    // These pointers do not own the queries: all must outlive both view and pref's references.
    // Growing all later is harmless, as its elements are unique_ptrs and the objects stay where
    // they are.
    for (auto& p : all) view.push_back(p.get());
    // Clearing first removes references from an earlier binding and lets the second pass read null
    // as "no base query found". Kinds without any query stay null.
    for (int k = 1; k <= kQueryKinds; ++k) pref.query[k] = nullptr;
    // The Oracle-only kinds have no reference: the options find them by caption in `view`.
    for (auto& p : all)
        if (p->dbType == pref.dbType && p->minVer == 0 && p->queryType <= kQueryKinds)
            pref.query[p->queryType] = p.get();
    // A kind that exists only as a version variant still needs its base reference.
    for (auto& p : all)
        if (p->dbType == pref.dbType && p->queryType <= kQueryKinds && !pref.query[p->queryType])
            pref.query[p->queryType] = p.get();
}

} // namespace qv
