/*
 * Builds project tables for an XML or JSON transfer from two sources: a live table that the server
 * describes, or the metadata header at the start of an exported file. The file route first fills
 * one neutral header structure, through a DOM for XML and a streaming handler for JSON, and then
 * turns its entries into project tables and maps their types. Nothing is added to the project
 * until the description or the header has been read and accepted, so a failure up to that point
 * leaves the project as it was.
 */
#include "impexp/ImpExpTables.h"

#include <pugixml.hpp>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <stdexcept>
#include <vector>

#include "compare/DataTypeMap.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

#include "datatools/DgProject.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "impexp/XmlNames.h"

namespace qv {

TdgTable* AddDescribedTable(TdgProject& project, TDBManager& dbm, const std::wstring& objPath) {
    TDescArr d;
    {
        TNoLog quiet(dbm);
        const bool ok = dbm.Describe(L"SELECT * FROM " + DelimQualName(objPath, dbm.dbType, false), d);
        // The statement is closed whether or not the describe worked, before the early return.
        dbm.StmtClose(false);
        if (!ok || d.empty()) return nullptr;
    }
    // The parts count from the right, because the object name is the last one: "sales.dbo.orders"
    // gives object orders, schema dbo and database sales, while "orders" alone leaves schema and
    // database empty.
    const TStringArr parts = SplitQualName(objPath, true);
    const std::wstring object = parts.empty() ? objPath : parts.back();
    const std::wstring schema = parts.size() >= 2 ? parts[parts.size() - 2] : std::wstring();
    const std::wstring database = parts.size() >= 3 ? parts[parts.size() - 3] : std::wstring();
    TdgTable& t = *project.AddTable();
    t.name = DefaultXmlPath(database, schema, object);
    t.objPath = objPath;
    t.rowCount = t.rowsToTransfer = 0;
    std::vector<std::wstring> names;
    for (const TDescRec& r : d) names.push_back(r.colName);
    // All names go in together, and the result is read by the same index as d, so names must keep
    // the order of d.
    const std::vector<std::wstring> paths = XmlSafeNames(names);
    for (size_t i = 0; i < d.size(); ++i) {
        TdgColumn& c = *t.AddColumn();
        c.name = d[i].colName;
        // A text type keeps its length, so a table made from it elsewhere holds the same texts
        // (PostgreSQL tells a varchar's length as its type modifier, the length + 4).
        std::wstring type = d[i].typeName;
        const bool text = d[i].rawStorage == rsCHAR || d[i].rawStorage == rsWCHAR;
        // On PostgreSQL a modifier of 24 gives a length of 20. A modifier of -1 gives -5, which
        // the test below turns into no length at all.
        const int len = dbm.isPG() ? d[i].colLen - 4 : d[i].colSize;
        // The length is added only to a character type whose text has no parenthesis yet, so
        // "varchar" with 20 becomes "varchar(20)" and "varchar(20)" stays as it is. Lengths of
        // 65536 and more are left off.
        if (text && len > 0 && len < 65536 && type.find(L'(') == std::wstring::npos && PosAsciiText(L"char", type) > 0)
            type += L"(" + std::to_wstring(len) + L")";
        c.SetType(type, dbm.dbType);
        c.lookupCol = paths[i];
        c.genType = gtData;
        c.keys = d[i].col_key;
        // Only an explicit N makes the column NOT NULL; another value leaves it nullable.
        c.not_null = d[i].col_isnull == L'N';
    }
    return &t;
}

namespace {

struct THeaderColumn {
    std::wstring name, path, type, key;
};
struct THeaderTable {
    std::wstring objPath, xmlPath;
    std::vector<THeaderColumn> cols;
};
struct THeader {
    // Stays -1 when the file names no database kind, which AddOwnFileTables refuses.
    int dbType = -1;
    std::vector<THeaderTable> tables;
};

void ReadXmlHeader(const std::string& bytes, THeader& h) {
    pugi::xml_document doc;
    // pugixml drops document type nodes by default. The extra flag keeps them in the tree, so that
    // the loop below can find one and refuse the file.
    const pugi::xml_parse_result ok =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype, pugi::encoding_auto);
    if (!ok) throw std::runtime_error(std::string("The XML document is not valid: ") + ok.description() + ".");
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_doctype)
            throw std::runtime_error("The XML document declares a document type (DTD); nothing of it was read.");
    const pugi::xml_node root = doc.document_element();
    // A missing attribute leaves -1 in place, and text that does not start with a number is not
    // reported here.
    if (root.attribute("dbtype")) h.dbType = root.attribute("dbtype").as_int(-1);
    for (pugi::xml_node t : root.child("qv_metadata").children("table")) {
        THeaderTable ht{DecodeUtf8(t.attribute("path").value()), DecodeUtf8(t.attribute("xmlpath").value()), {}};
        // Each child element is one column: its tag is the column's name in XML-safe form, its
        // attributes hold the rest. Text and comments between them are passed over.
        for (pugi::xml_node c : t.children())
            if (c.type() == pugi::node_element)
                ht.cols.push_back({DecodeUtf8(c.name()), DecodeUtf8(c.attribute("xmlpath").value()),
                                   DecodeUtf8(c.attribute("type").value()), DecodeUtf8(c.attribute("key").value())});
        h.tables.push_back(std::move(ht));
    }
}

// Reads the root's members up to the end of "qv_metadata", then stops.
class THeaderHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, THeaderHandler> {
public:
    explicit THeaderHandler(THeader& h) : h_(h) {}
    // Tells the deliberate stop after the header from a real parse error, since the reader reports
    // both as a failed parse.
    bool done = false;
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        key_ = DecodeUtf8(s, n);
        return true;
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        const std::wstring v = DecodeUtf8(s, n);
        // Depth 1 is the outer object and depth 2 the root's value, where dbtype stands. Numbers
        // arrive here as text too, because the reader runs with numbers as strings. An empty value
        // counts as -1.
        if (depth_ == 2 && key_ == L"dbtype") h_.dbType = std::stoi(v.empty() ? L"-1" : v);
        if (depth_ == 4 && !h_.tables.empty()) {
            if (key_ == L"path") h_.tables.back().objPath = v;
            if (key_ == L"xmlpath") h_.tables.back().xmlPath = v;
        }
        if (depth_ == 5 && !h_.tables.empty() && !h_.tables.back().cols.empty()) {
            THeaderColumn& c = h_.tables.back().cols.back();
            if (key_ == L"type") c.type = v;
            if (key_ == L"key") c.key = v;
            if (key_ == L"xmlpath") c.path = v;
        }
        return true;
    }
    // Takes the events that have no method of their own here, such as null and booleans, and lets
    // the parse go on.
    bool Default() { return true; }
    // The depth decides what an object is: 3 is a member of the root, 4 a table, 5 a column named
    // by the key just read. Tables that share one member name still get an entry each, since every
    // object start appends.
    bool StartObject() {
        ++depth_;
        if (depth_ == 3) inMeta_ = key_ == L"qv_metadata";
        if (inMeta_ && depth_ == 4) h_.tables.emplace_back();
        if (inMeta_ && depth_ == 5 && !h_.tables.empty()) h_.tables.back().cols.push_back({key_, {}, {}, {}});
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        // Reached when the object opened as qv_metadata ends. Anything the header needs must
        // therefore stand before this point in the file, dbtype included.
        if (depth_ == 3 && inMeta_) {
            done = true;
            return false; // the rows need not be read
        }
        --depth_;
        return true;
    }
    // Arrays do not change the depth, which counts objects only.
    bool StartArray() { return true; }
    bool EndArray(rapidjson::SizeType) { return true; }

private:
    THeader& h_;
    std::wstring key_;
    int depth_ = 0;
    bool inMeta_ = false;
};

void ReadJsonHeader(const std::string& bytes, THeader& h) {
    THeaderHandler hd(h);
    rapidjson::Reader reader;
    rapidjson::MemoryStream ms(bytes.data(), bytes.size());
    const rapidjson::ParseResult ok = reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(ms, hd);
    if (!ok && !hd.done)
        throw std::runtime_error(std::string("The JSON document is not valid: ") +
                                 rapidjson::GetParseError_En(ok.Code()) + ".");
}

} // namespace

int AddOwnFileTables(TdgProject& project, const std::string& bytes, bool json, TDbType dstDb, std::wstring* error) {
    THeader h;
    if (json)
        ReadJsonHeader(bytes, h);
    else
        ReadXmlHeader(bytes, h);
    // Checked before the first AddTable, so a refused file adds nothing. The range test also has
    // to come before the cast to TDbType.
    if (h.tables.empty() || h.dbType < 0 || h.dbType >= int(kDbTypeCount)) {
        if (error) *error = L"The file has no metadata header of this program: its tables must be mapped by hand.";
        return 0;
    }
    const TDbType srcDb = TDbType(h.dbType);
    int added = 0;
    for (const THeaderTable& ht : h.tables) {
        // An entry without a row path or without columns could not be imported, so it is skipped
        // and not counted.
        if (ht.xmlPath.empty() || ht.cols.empty()) continue;
        TdgTable& t = *project.AddTable();
        t.name = ht.xmlPath;
        const TStringArr parts = SplitQualName(ht.objPath, true);
        // Only the object name is kept: "sales.dbo.orders" becomes "orders", without the source's
        // database and schema.
        t.objPath = parts.empty() ? ht.objPath : parts.back();
        t.rowCount = 0;
        for (const THeaderColumn& hc : ht.cols) {
            TdgColumn& c = *t.AddColumn();
            c.name = XmlNameToDbName(hc.name);
            // Without a path of its own the column is looked up under the header's safe name, not
            // under the decoded database name.
            c.lookupCol = hc.path.empty() ? hc.name : hc.path;
            c.genType = gtData;
            // The export writes the key as one character or as empty text; anything but a single
            // character means no key.
            c.keys = hc.key.size() == 1 ? hc.key[0] : 0;
            std::wstring mapped;
            if (!ConvertDataType(srcDb, dstDb, hc.type, mapped)) {
                mapped = hc.type;
                c.userChanged = 1;
            }
            // MariaDB's and MySQL's date-times keep no fraction of a second unless told: the
            // file's values have up to six digits.
            if (dstDb == dbMySql && (EqualAsciiText(mapped, L"datetime") || EqualAsciiText(mapped, L"time") ||
                                     EqualAsciiText(mapped, L"timestamp")))
                mapped = EqualAsciiText(mapped, L"time") ? L"time(6)" : L"datetime(6)";
            // The type is set after the precision step above, so a mapped timestamp arrives here
            // as datetime(6) on MySQL.
            c.SetType(mapped, dstDb);
        }
        ++added;
    }
    return added;
}

} // namespace qv
