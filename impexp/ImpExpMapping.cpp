/*
 * Works out how paths in a data file or a source table map to database tables, as plain values and
 * functions over a project, leaving all drawing to the caller. LoadDataStructure builds a tree of
 * paths, AddTableFromNode turns a node of it into a table with columns and a master key, and
 * CellText and ApplyCellText read and change those fields by the value codes that the layouts
 * carry. TableProblem and WarningLine then judge the result. In an import or export a table's name
 * is its path in the file and objPath the database table; in a transfer name is the destination
 * and objPath the source. The one state changed between calls is the layout table, shared by
 * reference and without a lock.
 */
#include "impexp/ImpExpMapping.h"

#include <algorithm>
#include <pugixml.hpp>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <stdexcept>

#include "datatools/DgProject.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "impexp/XmlNames.h"

namespace qv {

namespace {

// A whole decimal number (a sign allowed), nothing else.
bool TryStrToInt(const std::wstring& text, int& out) {
    // An empty text and a lone sign both stop at the next test, so text[0] further down exists.
    size_t i = text.size() > 0 && (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
    if (i >= text.size()) return false;
    int64_t n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        // Held at INT32_MAX after each digit, so n * 10 cannot overflow the 64 bits however long
        // the text is: "99999999999" gives 2147483647, and with a minus -2147483647.
        n = std::min<int64_t>(n * 10 + (text[i] - L'0'), INT32_MAX);
    }
    out = int(text[0] == L'-' ? -n : n);
    return true;
}

// Where each layout's run starts in the flat list below, with the total of 46 as an eleventh entry
// so that the last layout has an end too. Adding or removing a descriptor shifts every later start
// here.
const int kLayoutFirst[] = {0, 5, 9, 11, 17, 23, 27, 29, 34, 40, 46};

// Each row is caption, value code, editor style and width. The code is what CellText and
// ApplyCellText switch on, so a column keeps its meaning wherever it is moved. One code may have
// other captions elsewhere: 0 is "Path" in an import and "Destination Table" in a transfer.
std::vector<TGridColDesc> InitialLayouts() {
    return {
        // 0 import tables
        {L"Path", 0, 0, 120},
        {L"Rows", 1, -2, 60},
        {L"Table Name", 2, 1, 120},
        {L"Master Table", 3, 2, 120},
        {L"Action", 4, 2, 100},
        // 1 export tables
        {L"Path", 0, 0, 120},
        {L"Table Name", 2, 1, 240},
        {L"Rows", 1, -2, 60},
        {L"Condition", 5, 1, 220},
        // 2 flat export tables
        {L"Table Name", 2, 1, 460},
        {L"Rows", 1, -2, 60},
        // 3 import columns, new table
        {L"Path", 10, 0, 150},
        {L"Data Type", 11, -1, 100},
        {L"Column Name", 12, 0, 100},
        {L"Column Type", 13, 0, 100},
        {L"Key", 14, 2, 52},
        {L"Nullable", 15, 3, 50},
        // 4 import columns, existing table
        {L"Path", 10, 0, 150},
        {L"Data Type", 11, -1, 100},
        {L"Column Name", 12, 2, 100},
        {L"Column Type", 13, -1, 100},
        {L"Key", 14, -1, 52},
        {L"Nullable", 15, 4, 50},
        // 5 export columns
        {L"Path", 10, 0, 150},
        {L"Column Name", 12, -1, 100},
        {L"Column Type", 13, -1, 100},
        {L"Attribute", 16, 3, 70},
        // 6 flat export columns
        {L"Column Name", 12, -1, 200},
        {L"Column Type", 13, -1, 200},
        // 7 transfer tables
        {L"Source Table", 2, 1, 240},
        {L"Rows Available", 1, -2, 120},
        {L"Rows to Transfer", 6, 5, 120},
        {L"Destination Table", 0, 1, 240},
        {L"Action", 4, 2, 100},
        // 8 transfer columns, existing destination
        {L"Source Name", 12, -1, 150},
        {L"Source Type", 13, -1, 120},
        {L"Destination Name", 17, 2, 150},
        {L"Destination Type", 18, -1, 120},
        {L"Key", 14, -1, 52},
        {L"Nullable", 15, 4, 60},
        // 9 transfer columns, new destination
        {L"Source Name", 12, -1, 150},
        {L"Source Type", 13, -1, 120},
        {L"Destination Name", 17, 0, 150},
        {L"Destination Type", 18, 0, 120},
        {L"Key", 14, 2, 52},
        {L"Nullable", 15, 3, 60},
    };
}

// ---- XML and JSON structure ----------------------------------------------------------------

void XmlStep(const pugi::xml_node& x, TDataNode* parent, TDataStructure& s) {
    // Text directly inside an element. pugixml drops text made only of white space by default, so
    // indentation between elements makes no value node.
    if (x.type() == pugi::node_pcdata || x.type() == pugi::node_cdata) {
        // One value node per element path, however many pieces of text there are. It is put in
        // front because text may come after child elements that already have nodes.
        if (parent && !parent->Child(dnValue, L"<value>")) {
            auto v = std::make_unique<TDataNode>();
            v->kind = dnValue;
            v->text = L"<value>";
            v->parent = parent;
            parent->children.insert(parent->children.begin(), std::move(v));
        }
        return;
    }
    if (x.type() != pugi::node_element) return;
    const std::wstring name = DecodeUtf8(x.name());
    // Returns before a node is made, so everything below this element is left out too.
    if (name == L"qv_metadata") return;
    TDataNode* e = nullptr;
    if (!parent) {
        s.root = std::make_unique<TDataNode>();
        s.root->text = name;
        e = s.root.get();
    } else {
        // Occurrences of one path share a node, also across different parents: two orders with
        // three items each give one item node with a count of 6.
        e = parent->Child(dnElement, name);
        if (!e) e = parent->Add(dnElement, name);
    }
    ++e->count;
    for (const pugi::xml_attribute& a : x.attributes()) {
        const std::wstring an = DecodeUtf8(a.name());
        // Attributes are only noted as present; their count stays 0.
        if (!e->Child(dnAttribute, an)) e->Add(dnAttribute, an);
    }
    for (const pugi::xml_node& c : x.children()) XmlStep(c, e, s);
}

using TJsonValue = rapidjson::GenericValue<rapidjson::UTF8<>>;

// Declared ahead because JsonWalk and JsonObjectMembers call each other, one step per nesting
// level.
void JsonWalk(const TJsonValue& v, const std::wstring& name, TDataNode* parent, TDataStructure& s);

void JsonObjectMembers(const TJsonValue& v, TDataNode* e, TDataStructure& s) {
    for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
        const std::wstring mn = DecodeUtf8(std::string(m->name.GetString(), m->name.GetStringLength()));
        // A name keeps the kind it was first seen with. After {"a":1} a later {"a":{"b":2}} is
        // passed over here, and after an object a later plain value adds no attribute below.
        if (mn == L"qv_metadata" || e->Child(dnAttribute, mn)) continue;
        if (m->value.IsObject()) {
            JsonWalk(m->value, mn, e, s);
        } else if (m->value.IsArray()) {
            // Every object of an array is one occurrence of the member (rows, as the import reads them).
            for (const auto& item : m->value.GetArray())
                if (item.IsObject()) JsonWalk(item, mn, e, s);
        } else if (!e->Child(dnElement, mn)) {
            // Strings, numbers, booleans and null all come here. An empty array or one of plain
            // values adds no node, as the branch above takes only objects.
            e->Add(dnAttribute, mn);
        }
    }
}

// Without a parent this makes the root and replaces what s.root held; with one it finds or adds
// the element, then counts the occurrence and goes through its members.
void JsonWalk(const TJsonValue& v, const std::wstring& name, TDataNode* parent, TDataStructure& s) {
    TDataNode* e = nullptr;
    if (!parent) {
        s.root = std::make_unique<TDataNode>();
        s.root->text = name;
        e = s.root.get();
    } else {
        e = parent->Child(dnElement, name);
        if (!e) e = parent->Add(dnElement, name);
    }
    ++e->count;
    if (v.IsObject()) JsonObjectMembers(v, e, s);
}

void OwnMark(TDataStructure& s, const std::wstring& generator, const std::wstring& dbType) {
    s.own = EqualAsciiText(generator, L"Quorvane");
    // Stays -1 when the text is empty or not a whole number, so a kind of 0 can be told from none
    // given.
    s.dbType = -1;
    if (!dbType.empty()) {
        int n = 0;
        if (TryStrToInt(dbType, n)) s.dbType = n;
    }
}

} // namespace

std::vector<TGridColDesc>& MappingLayouts() {
    // Built on the first call and kept until the process ends. Changes made through the reference
    // are seen by all later callers; the list must keep its length and the order of its runs, or
    // LayoutFirst points into the wrong layout.
    static std::vector<TGridColDesc> layouts = InitialLayouts();
    return layouts;
}

int LayoutFirst(int layout) { return kLayoutFirst[std::clamp(layout, 0, 9)]; }
int LayoutCount(int layout) {
    // A layout outside 0 to 9 is taken as the nearest one. For layout 9 the count is 46 - 40 = 6,
    // which needs the extra last entry.
    const int l = std::clamp(layout, 0, 9);
    return kLayoutFirst[l + 1] - kLayoutFirst[l];
}

void MoveLayoutColumn(int layout, int from, int to) {
    const int n = LayoutCount(layout);
    // Positions are relative to the layout. One outside its run changes nothing, so a column
    // cannot slip into a neighbouring layout.
    if (from < 0 || to < 0 || from >= n || to >= n || from == to) return;
    auto& all = MappingLayouts();
    const auto first = all.begin() + LayoutFirst(layout);
    // Rotating moves one descriptor and shifts those between by one place. In A B C D, 0 to 2
    // gives B C A D and 3 to 1 gives A D B C.
    if (from < to)
        std::rotate(first + from, first + from + 1, first + to + 1);
    else
        std::rotate(first + to, first + from, first + from + 1);
}

int TableLayoutOf(TImpExpKind kind, bool flat) {
    if (kind == ieImport) return 0;
    if (kind == ieExport) return flat ? 2 : 1;
    return 7;
}

int ColumnLayoutOf(TImpExpKind kind, bool flat, const TdgTable* t) {
    // With no current table the columns are shown as for a new one, where names and types can be
    // typed.
    if (kind == ieImport) return !t || t->invalid ? 3 : 4;
    if (kind == ieExport) return flat ? 6 : 5;
    // A table that is dropped and created again counts as new, since its old columns do not bind
    // the mapping.
    return !t || t->invalid || t->reCreate ? 9 : 8;
}

bool StyleEditable(int style) { return style >= 0 && style <= 5 && style != 4; }
bool StyleIsCheck(int style) { return style == 3 || style == 4; }

// These texts are also what ActionText returns and ApplyCellText compares with, so a changed
// wording must be changed in all three.
std::vector<std::wstring> ActionItems(bool transfer) {
    std::vector<std::wstring> v = {L"Append", L"Truncate", L"Skip Non-Empty"};
    if (transfer) v.push_back(L"Drop and Create");
    return v;
}

// ApplyCellText stores the first letter of the chosen text as the key code (P, F or U), and the
// empty item clears the key.
std::vector<std::wstring> KeyItems() { return {L"", L"Primary", L"Foreign", L"Unique"}; }

std::wstring ActionText(const TdgTable& t) {
    // The order decides when several flags are set: creating anew wins over skipping, skipping
    // over truncating.
    if (t.reCreate) return L"Drop and Create";
    if (t.skipNotEmpty) return L"Skip Non-Empty";
    if (t.truncate) return L"Truncate";
    return L"Append";
}

std::vector<std::wstring> MasterItems(const TdgProject& p, const TdgTable& t) {
    std::vector<std::wstring> v;
    // The list shows objPath although the test is on name, because ApplyCellText finds the chosen
    // master by its objPath.
    for (auto& o : p.Tables)
        if (o.get() != &t && IsPathPrefix(o->name, t.name)) v.push_back(o->objPath);
    return v;
}

TObjType BindTypeImage(TBindType bt) {
    switch (bt) {
        case btString:
        case btStringW:
            return odtStr;
        case btInteger:
        case btFloat:
            return odtNum;
        case btTimestamp:
            return odtDate;
        default:
            return odtRaw;
    }
}

// ---- nodes ---------------------------------------------------------------------------------

TDataNode* TDataNode::Add(TDataNodeKind k, const std::wstring& t) {
    auto n = std::make_unique<TDataNode>();
    n->kind = k;
    n->text = t;
    n->parent = this;
    children.push_back(std::move(n));
    // The pointer stays good when more children are added: the vector may move its unique_ptrs,
    // but not the nodes they own.
    return children.back().get();
}

TDataNode* TDataNode::Child(TDataNodeKind k, const std::wstring& t) const {
    for (auto& c : children)
        if (c->kind == k && c->text == t) return c.get();
    return nullptr;
}

TDataStructure LoadDataStructure(const std::string& bytes, bool json) {
    TDataStructure s;
    s.json = json;
    if (!json) {
        pugi::xml_document doc;
        // The doctype flag keeps the declaration in the tree. Without it pugixml would skip the
        // declaration silently and the loop below would find nothing to refuse.
        const pugi::xml_parse_result r =
            doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype);
        if (!r) throw std::runtime_error(std::string("Invalid XML file: ") + r.description());
        for (const pugi::xml_node& n : doc.children())
            if (n.type() == pugi::node_doctype)
                throw std::runtime_error("Invalid XML file: a document type is not read");
        const pugi::xml_node top = doc.document_element();
        if (!top) throw std::runtime_error("Invalid XML file: no document element");
        XmlStep(top, nullptr, s);
        OwnMark(s, DecodeUtf8(top.attribute("generator").value()), DecodeUtf8(top.attribute("dbtype").value()));
        return s;
    }
    rapidjson::Document d;
    // Skips a UTF-8 byte order mark. An error offset reported below counts from after it.
    size_t skip = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // Numbers arrive as strings, so "dbtype": 5 passes the IsString test further down just as
    // "dbtype": "5" does.
    d.Parse<rapidjson::kParseNumbersAsStringsFlag>(bytes.data() + skip, bytes.size() - skip);
    if (d.HasParseError())
        throw std::runtime_error(std::string("Invalid JSON file: ") + rapidjson::GetParseError_En(d.GetParseError()) +
                                 " at offset " + std::to_string(d.GetErrorOffset()));
    // An array has no place for the generator and database kind, so this branch returns with own
    // false and dbType -1.
    if (d.IsArray()) {
        // A top-level array is the rows of members named "root".
        s.root = std::make_unique<TDataNode>();
        // Every object goes under the same name, so the holder gets one child whose count is the
        // number of objects; with no object in the array the holder stays as an empty root.
        for (const auto& item : d.GetArray())
            if (item.IsObject()) JsonWalk(item, L"root", s.root.get(), s);
        // The child is moved out before s.root is assigned, since that assignment destroys the
        // holder. Its parent is cleared because NodePath climbs parents and would follow a dead
        // pointer.
        if (s.root->children.size() == 1) {
            auto only = std::move(s.root->children.front());
            only->parent = nullptr;
            s.root = std::move(only);
        }
        return s;
    }
    if (!d.IsObject()) throw std::runtime_error("Invalid JSON file: the top level is not an object");
    // {"data":{"x":1}} gives a root "data" with the attribute x. A single member holding an array
    // does not qualify: {"rows":[{},{}]} gets the unnamed root with a child "rows" counted twice.
    if (d.MemberCount() == 1 && d.MemberBegin()->value.IsObject()) {
        const auto& m = *d.MemberBegin();
        JsonWalk(m.value, DecodeUtf8(std::string(m.name.GetString(), m.name.GetStringLength())), nullptr, s);
    } else {
        // With an empty root name, paths below it start with a slash, as in "/rows".
        // FindNodeByPath accepts that form, since the empty name matches ahead of the slash.
        JsonWalk(d, L"", nullptr, s);
    }
    const auto root = d.FindMember("root");
    if (root != d.MemberEnd() && root->value.IsObject()) {
        // A missing member and one that is not a string both read as empty, which OwnMark takes as
        // not given.
        auto text = [&](const char* n) {
            const auto m = root->value.FindMember(n);
            if (m == root->value.MemberEnd()) return std::wstring();
            if (m->value.IsString()) return DecodeUtf8(std::string(m->value.GetString(), m->value.GetStringLength()));
            return std::wstring();
        };
        OwnMark(s, text("generator"), text("dbtype"));
    }
    return s;
}

std::wstring NodePath(const TDataNode& n, bool cut) {
    std::vector<const TDataNode*> chain;
    for (const TDataNode* at = &n; at; at = at->parent) {
        // Climbing ends at the nearest cut node, which is itself left out: for a/b/c with a cut
        // the result is b/c, and for a node that is cut itself it is empty.
        if (cut && at->cut) break;
        chain.push_back(at);
    }
    std::wstring path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (it != chain.rbegin()) path += L'/';
        path += (*it)->text;
    }
    return path;
}

TDataNode* FindNodeByPath(TDataNode* root, const std::wstring& path) {
    if (!root) return nullptr;
    // Each round compares the start of the remaining path with the nodes of one level, then goes
    // down to the children of the match.
    std::vector<TDataNode*> level{root};
    std::wstring rest = path;
    while (true) {
        TDataNode* found = nullptr;
        for (TDataNode* n : level) {
            const size_t len = n->text.size();
            // Compared over the node's own length rather than up to the next slash, so a JSON name
            // that contains a slash still matches as a whole.
            if (rest.size() < len || !EqualIdentText(std::wstring_view(rest).substr(0, len), n->text)) continue;
            if (rest.size() == len) return n;
            // The slash is required, so a node "ab" does not take the path "abc/d". The first node
            // that fits is followed and its later siblings are not tried.
            if (rest[len] == L'/') {
                found = n;
                rest.erase(0, len + 1);
                break;
            }
        }
        if (!found) return nullptr;
        level.clear();
        for (auto& c : found->children) level.push_back(c.get());
    }
}

// ---- import tables ----------------------------------------------------------------------------

TdgColumn* AddColumnFromNode(TdgTable& t, const TDataNode* node) {
    // With a null node this gives a blank column, for one that the user fills in.
    TdgColumn* c = t.AddColumn();
    c->genType = gtData;
    if (node) {
        const std::wstring path = NodePath(*node, false);
        // The lookup is relative to the table, so t.name must be set before. In table "db/order"
        // the attribute "db/order/id" gives "id"; a node outside the table's path gives an empty
        // lookup.
        c->lookupCol = IsPathPrefix(t.name, path) ? path.substr(t.name.size() + 1) : std::wstring();
        // A value node's own text is just "<value>", so the column takes the element's name:
        // "qty/<value>" becomes the column qty.
        c->name = node->kind == dnValue && node->parent ? node->parent->text : node->text;
    }
    return c;
}

void AddColumnsFromNode(TdgTable& t, const TDataNode& node) {
    for (auto& ch : node.children) {
        // An element holding text and nothing else is a column. One with an attribute or a child
        // element gets none here; it can become a table of its own.
        const bool valueOnly =
            ch->kind == dnElement && ch->children.size() == 1 && ch->children.front()->kind == dnValue;
        if (ch->kind == dnAttribute || ch->kind == dnValue)
            AddColumnFromNode(t, ch.get());
        else if (valueOnly)
            AddColumnFromNode(t, ch->children.front().get());
    }
    // Marks the table as one to be created: ColumnLayoutOf then picks the layout for new tables
    // and WarningLine counts it.
    t.invalid = true;
}

void SetMasterTable(TdgTable& t, TdgTable* master) {
    // Setting the same master again leaves the keys alone, so a key column the user removed does
    // not come back.
    if (t.master == master) return;
    t.master = master;
    // The new column is appended and then rotated to the front, which relies on AddColumn putting
    // it last.
    auto insertKey = [](TdgTable& at, const std::wstring& name, wchar_t key) {
        TdgColumn* c = at.AddColumn();
        c->name = name;
        c->datatype = L"INTEGER";
        c->genType = gtData;
        c->keys = key;
        c->bindtype = btInteger;
        // The key goes first.
        std::rotate(at.Columns.begin(), at.Columns.end() - 1, at.Columns.end());
    };
    if (master) {
        // Both sides get the same column name, so they can be joined: a master whose table name is
        // orders gives ordersID as its primary key and as the detail's foreign key. A side that
        // already has such a key keeps it.
        const std::wstring key = master->GetTableName() + L"ID";
        if (!master->FindKeyCol(L'P')) insertKey(*master, key, L'P');
        if (!t.FindKeyCol(L'F')) insertKey(t, key, L'F');
    } else if (TdgColumn* fk = t.FindKeyCol(L'F')) {
        for (auto it = t.Columns.begin(); it != t.Columns.end(); ++it)
            if (it->get() == fk) {
                t.Columns.erase(it);
                // Erasing invalidates the iterator, so the loop must end here.
                break;
            }
    }
}

TdgTable* AddTableFromNode(TdgProject& p, const TDataNode& node) {
    const std::wstring path = NodePath(node, false);
    TdgTable* master = nullptr;
    for (auto& t : p.Tables) {
        // Tested before anything is added, so a path already in use leaves the project unchanged.
        if (EqualIdentText(t->name, path)) return nullptr;
        // The longest path wins: with tables a and a/b, a new a/b/c gets a/b as its master. Tables
        // already below the new one keep the master they have.
        if (IsPathPrefix(t->name, path) && (!master || t->name.size() > master->name.size())) master = t.get();
    }
    TdgTable* t = p.AddTable();
    // The name comes first because the column lookups are cut relative to it, and the master last
    // so that its key lands in front of the columns.
    t->name = path;
    t->objPath = node.text;
    t->rowCount = t->rowsToTransfer = node.count;
    AddColumnsFromNode(*t, node);
    SetMasterTable(*t, master);
    return t;
}

void RecheckMasters(TdgProject& p) {
    // Only takes masters away; a table that has lost its master is not given another one.
    for (auto& t : p.Tables)
        if (t->master && !IsPathPrefix(t->master->name, t->name)) SetMasterTable(*t, nullptr);
}

// ---- cells ---------------------------------------------------------------------------------

std::wstring CellText(TImpExpKind kind, const TdgTable& t, const TdgColumn* c, int code, TDbType dbType) {
    if (code < 10) switch (code) {
            case 0:
                return t.name;
            case 1:
                return std::to_wstring(t.rowCount);
            case 2:
                return t.objPath;
            case 3:
                return t.master ? t.master->objPath : std::wstring();
            case 4:
                // Creating anew exists only for transfers. In the other kinds the flag is hidden
                // by asking ActionText about a temporary table that carries just the other two
                // flags.
                if (t.reCreate && kind != ieTransferData) {
                    TdgTable plain(nullptr);
                    plain.skipNotEmpty = t.skipNotEmpty;
                    plain.truncate = t.truncate;
                    return ActionText(plain);
                }
                return ActionText(t);
            case 5:
                return t.condition;
            case 6: {
                // A scope of 0 means all rows. Otherwise the smaller number shows: scope 1000 on a
                // table set to 250 rows shows 250. The table's own number is not changed by this.
                const int scope = t.Project() ? t.Project()->dtScope : 0;
                return std::to_wstring(scope == 0 ? t.rowsToTransfer : std::min(scope, t.rowsToTransfer));
            }
            default:
                return {};
        }
    if (!c) return {};
    switch (code) {
        case 10:
            return c->lookupCol;
        case 11:
            return c->GetColType(dbType);
        case 12:
            return c->name;
        case 13:
            return c->datatype;
        case 14:
            return c->keys == L'P' ? L"Primary" : c->keys == L'F' ? L"Foreign" : c->keys == L'U' ? L"Unique" : L"";
        case 15:
            // The column is headed "Nullable" while the field says the opposite, so the letters
            // are swapped here and again in ApplyCellText.
            return c->not_null ? L"N" : L"Y";
        case 16:
            return c->attribute ? L"Y" : L"N";
        case 17:
            return c->dst_column;
        case 18:
            return c->dst_type;
        default:
            return {};
    }
}

bool ApplyCellText(TImpExpKind kind, TdgProject& p, TdgTable& t, TdgColumn* c, int code, const std::wstring& text) {
    // An edit that leaves the text as it was must not mark the column as changed. The database
    // kind passed here matters only for code 11, which is exempt for that reason and ends below as
    // not editable.
    if (text == CellText(kind, t, c, code, dbPostgre) && code != 11) return false;
    switch (code) {
        case 0:
            // A new name that differs only in case is not taken as a change.
            if (EqualIdentText(text, t.name)) return false;
            t.name = text;
            // In an import the name is the path, so this table or its details may no longer lie
            // below their master.
            if (kind == ieImport) RecheckMasters(p);
            break;
        case 2:
            t.objPath = text;
            break;
        case 3:
            // The first other table with this destination name becomes the master; a text that
            // matches none changes nothing.
            for (auto& o : p.Tables)
                if (o.get() != &t && EqualIdentText(o->objPath, text)) {
                    SetMasterTable(t, o.get());
                    return true;
                }
            return false;
        case 4:
            // Each flag is set from the same text, so at most one stays on, and "Append" turns
            // them all off.
            t.skipNotEmpty = EqualAsciiText(text, L"Skip Non-Empty");
            t.truncate = EqualAsciiText(text, L"Truncate");
            if (kind == ieTransferData) t.reCreate = EqualAsciiText(text, L"Drop and Create");
            break;
        case 5:
            t.condition = text;
            break;
        case 6: {
            int n = 0;
            // A text that is no number means all rows. With 250 rows, "abc" gives 250, "900" gives
            // 250 and "-5" gives 0.
            if (!TryStrToInt(TrimStr(text), n)) n = t.rowCount;
            // The inner max keeps the upper bound from falling below 0, as std::clamp is undefined
            // when its bounds are reversed.
            t.rowsToTransfer = std::clamp(n, 0, std::max(0, t.rowCount));
            break;
        }
        default:
            if (!c) return false;
            switch (code) {
                case 10:
                    c->lookupCol = text;
                    break;
                case 12:
                    c->name = text;
                    // In a table to be created, emptying the name leaves the column out and a new
                    // name brings it back. For an existing table genType is left alone.
                    if (t.invalid) c->genType = text.empty() ? gtSkip : gtData;
                    break;
                case 13:
                    c->datatype = text;
                    break;
                case 14:
                    c->keys = text.empty() ? wchar_t(0) : text[0];
                    break;
                case 15:
                    // Any text other than "Y" makes the column not null.
                    c->not_null = text != L"Y";
                    break;
                case 16:
                    c->attribute = text == L"Y";
                    break;
                case 17:
                    c->dst_column = text;
                    if (t.invalid) c->genType = text.empty() ? gtSkip : gtData;
                    break;
                case 18:
                    c->SetDstType(text);
                    break;
                default:
                    return false;
            }
            // Reached only when a column field was set; the table's own edits leave before or
            // break out past it.
            c->userChanged = 2;
    }
    return true;
}

// ---- checks --------------------------------------------------------------------------------

std::wstring TableProblem(TImpExpKind kind, const TdgProject& p, int index) {
    // An index outside the project counts as no problem. Only the first problem found is returned.
    if (index < 0 || index > p.Last()) return {};
    const TdgTable& t = *p.Items(index);
    const std::wstring q = L"Table \"" + t.objPath + L"\"";
    if (kind == ieImport) {
        if (t.master) {
            // Stays -1 when the master is not in the project, and then the order is not checked.
            int at = -1;
            for (int i = 0; i <= p.Last(); ++i)
                if (p.Items(i) == t.master) at = i;
            // Tables are imported in project order, and a detail's foreign key needs its master's
            // rows to be there first.
            if (at >= index)
                return L"Table \"" + t.master->objPath + L"\" must be imported before table \"" + t.objPath + L"\"";
            if (!t.master->FindKeyCol(L'P')) return L"Table \"" + t.master->objPath + L"\" must have primary key.";
            if (!t.FindKeyCol(L'F')) return q + L" must have foreign key.";
        }
        for (auto& c : t.Columns)
            if (c->datatype.empty()) return q + L" has unmapped columns.";
        return {};
    }
    if (kind == ieTransferData) {
        bool any = false;
        for (auto& c : t.Columns) {
            // A source column without a destination name is simply left out, but one with a name
            // must have a type too.
            if (!c->dst_column.empty() && c->dst_type.empty()) return q + L" has unmapped columns.";
            any = any || !c->dst_column.empty();
        }
        if (!any) return q + L" has no one destination column.";
    }
    return {};
}

bool AllColumnsMapped(TImpExpKind kind, const TdgTable& t) {
    if (kind != ieTransferData) return true;
    // Stricter than TableProblem, which accepts a transfer as soon as one column has a
    // destination.
    for (auto& c : t.Columns)
        if (c->dst_column.empty()) return false;
    return true;
}

std::wstring WarningLine(TImpExpKind kind, const TdgProject& p) {
    if (kind == ieExport) return {};
    int k = 0, i = 0, j = 0;
    for (int n = 0; n <= p.Last(); ++n) {
        const TdgTable& t = *p.Items(n);
        // Errors are counted apart from the other two, so a new table with an unmapped column adds
        // to both k and j. A table without a destination adds to i and never to j.
        if (!TableProblem(kind, p, n).empty()) ++k;
        // The destination is held in a different field per kind: name for a transfer, objPath for
        // an import.
        const std::wstring& dest = kind == ieTransferData ? t.name : t.objPath;
        if (dest.empty())
            ++i;
        else if (t.invalid)
            ++j;
    }
    std::wstring s;
    if (k > 0) s += CountNoun(k, L"table") + L" mapped with errors. ";
    if (i > 0) s += CountNoun(i, L"destination table") + L" not specified. ";
    if (j > 0) s += CountNoun(j, L"new table") + L" will be created in the destination database. ";
    return s;
}

std::vector<std::wstring> NestedWithoutCondition(const TdgProject& p) {
    std::vector<std::wstring> v;
    for (auto& t : p.Tables) {
        if (!t->condition.empty()) continue;
        for (auto& o : p.Tables)
            if (o != t && IsPathPrefix(o->name, t->name)) {
                v.push_back(t->name);
                // One table above is enough, so a path with several tables above it is still
                // listed once.
                break;
            }
    }
    return v;
}

std::wstring NestedQuestion(const std::vector<std::wstring>& paths) {
    if (paths.empty()) return {};
    const size_t n = paths.size();
    std::wstring s = L"There " + std::wstring(n > 1 ? L"are " : L"is ") + std::to_wstring(n) + L" " +
                     (n == 1 ? L"nested table" : L"nested tables") + L"\r\n";
    for (const auto& p : paths) s += L"      " + p + L"\r\n";
    return s + L"without record mapping conditions.\r\n\r\nDo you want to continue operation?";
}

bool ServerFilledColumn(TDbType dst, const std::wstring& type, wchar_t properties) {
    // The catalogue's codes: identity, generated (stored or virtual).
    if (properties == L'A' || properties == L'D' || properties == L'L') return true;
    const std::wstring t = TrimStr(type);
    // The database matters here: in SQL Server TIMESTAMP is a row version number that the server
    // writes, while in PostgreSQL it is an ordinary date and time that must be copied.
    if (dst == dbSqlServer || dst == dbSybASE || dst == dbSybASA)
        return EqualAsciiText(t, L"TIMESTAMP") || EqualAsciiText(t, L"ROWVERSION");
    // Compared by the start, so SERIAL4 and SERIAL8 are found too. The big and small forms do not
    // start with SERIAL and need their own tests.
    if (dst == dbPostgre || dst == dbRedshift || dst == dbGreenplum)
        return StartsAsciiText(t, L"SERIAL") || StartsAsciiText(t, L"BIGSERIAL") || StartsAsciiText(t, L"SMALLSERIAL");
    return false;
}

// ---- export conditions -----------------------------------------------------------------------

std::wstring BuildConditionText(const TdgProject& p, const TdgTable& t, const std::vector<TJoinSuggestion>& joins) {
    std::vector<std::wstring> terms;
    // A suggested join counts only if the table it refers to is in the project above this one and
    // both columns are present, since the condition can name nothing else.
    for (const TJoinSuggestion& j : joins)
        for (auto& o : p.Tables)
            if (o.get() != &t && EqualIdentText(o->GetTableName(), j.refTable) && IsPathPrefix(o->name, t.name) &&
                o->FindColumn(j.refColumn) && t.FindColumn(j.column))
                terms.push_back(j.column + L"=" + j.refTable + L"." + j.refColumn);
    // Used only when no join fitted: each column name shared with a table above gives one term, so
    // columns that merely have the same name are joined as well.
    if (terms.empty())
        for (auto& o : p.Tables) {
            if (o.get() == &t || !IsPathPrefix(o->name, t.name)) continue;
            for (auto& c : t.Columns)
                if (TdgColumn* oc = o->FindColumn(c->name))
                    terms.push_back(c->name + L"=" + o->GetTableName() + L"." + oc->name);
        }
    std::wstring s;
    for (size_t i = 0; i < terms.size(); ++i) {
        // A single term stays bare, and the brackets come with the second: "a=b", then "(a=b) AND
        // (c=d)", and a third only appends " AND (e=f)".
        if (i == 0)
            s = terms[0];
        else if (i == 1)
            s = L"(" + s + L") AND (" + terms[1] + L")";
        else
            s += L" AND (" + terms[i] + L")";
    }
    return s;
}

std::wstring ConditionToLine(const std::wstring& text) {
    std::wstring s;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
            s += L"  ";
            // Skips the line feed of the pair, so CR LF gives two blanks and not four.
            ++i;
        } else if (text[i] == L'\n' || text[i] == L'\r') {
            s += L"  ";
        } else {
            s += text[i];
        }
    }
    return s;
}

std::wstring ConditionFromLine(const std::wstring& line) {
    std::wstring s;
    for (size_t i = 0; i < line.size(); ++i) {
        // Blanks are taken in pairs from the left: three give a line break and one blank. Two
        // blanks typed within a line also come back as a break, and a lone LF comes back as CR LF.
        if (line[i] == L' ' && i + 1 < line.size() && line[i + 1] == L' ') {
            s += L"\r\n";
            ++i;
        } else {
            s += line[i];
        }
    }
    return s;
}

void RenameTablePaths(TdgProject& p, const std::wstring& oldPath, const std::wstring& newPath) {
    // Renaming a/b to x turns a/b into x and a/b/c into x/c; the rest is cut by length, so case
    // differences in the old part do not matter. Masters are left as they are.
    for (auto& t : p.Tables)
        if (EqualIdentText(t->name, oldPath) || IsPathPrefix(oldPath, t->name))
            t->name = newPath + t->name.substr(oldPath.size());
}

// ---- scope and jobs --------------------------------------------------------------------------

int ScopeFromText(const std::wstring& text) {
    int64_t n = 0;
    bool digits = false;
    for (wchar_t ch : text) {
        // Commas are dropped as thousands separators. Words before the number are passed over and
        // the first other character after it ends it, so "10 of 20" gives 10; without digits the
        // result is 0, meaning all rows.
        if (ch == L',') continue;
        if (ch >= L'0' && ch <= L'9') {
            digits = true;
            // A larger number stays at INT32_MAX, so the cast below cannot wrap.
            n = std::min<int64_t>(n * 10 + (ch - L'0'), INT32_MAX);
        } else if (digits) {
            break;
        }
    }
    return int(n);
}

std::wstring ScopeText(int scope) {
    if (scope <= 0) return L"All rows";
    std::wstring d = std::to_wstring(scope), s;
    for (size_t i = 0; i < d.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: for 1234567 before the
        // second digit (6 left) and the fifth (3 left), giving 1,234,567. ScopeFromText reads this
        // back.
        if (i > 0 && (d.size() - i) % 3 == 0) s += L',';
        s += d[i];
    }
    return L"Sample " + s + L" rows";
}

std::wstring ImpExpJobText(TImpExpKind kind, const std::wstring& projectFile, const std::wstring& dataFile,
                           const std::wstring& conn, const std::wstring& srcConn) {
    // A transfer takes no data file, and conn is its destination; in the other kinds srcConn is
    // not used.
    if (kind == ieTransferData) return L"td=" + projectFile + L"\r\nsrcconn=" + srcConn + L"\r\ndstconn=" + conn;
    return std::wstring(kind == ieImport ? L"xmlimp=" : L"xmlexp=") + projectFile + L";" + dataFile + L"\r\nconn=" +
           conn;
}

const TImpExpFiles& ImpExpFilesOf(TImpExpKind kind) {
    // The rows stand in the order of TImpExpKind, which is used as the index. The array is static,
    // so the returned reference stays valid.
    static const TImpExpFiles files[] = {
        {L"xmlimp", L"Open XML Import Project", L"Save XML Import Project", L"XML Import",
         L"XML Import Project Files(*.xmlimp)|*.xmlimp|XML Files (*.xml)|*.xml|All files (*.*)|*.*"},
        {L"xmlexp", L"Open XML Export Project", L"Save XML Export Project", L"XML Export",
         L"XML Export Project Files(*.xmlexp)|*.xmlexp|XML Files (*.xml)|*.xml|All files (*.*)|*.*"},
        {L"transdata", L"Open Transfer Data Project", L"Save Transfer Data Project", L"Transfer Data",
         L"Transfer Data Project Files(*.transdata)|*.transdata|XML Files (*.xml)|*.xml|All files (*.*)|*.*"},
    };
    return files[std::min<int>(kind, 2)];
}

std::wstring ImpExpTitle(TImpExpKind kind) {
    if (kind == ieImport) return L"Import Data from XML or JSON Schema";
    if (kind == ieExport) return L"Export Data to XML or JSON  Schema";
    return L"Transfer Data";
}

} // namespace qv
