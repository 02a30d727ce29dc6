/*
 * Turns one database object into an XML document by running a one-side schema compare and copying
 * the resulting tree. BuildInputData takes the names from the run's context, has LoadCompareTree
 * find and load the object, reshapes the tree for SQLite, narrows it to a sub-object when one is
 * named, and hands the chosen node to InputDataOf. The nodes belong to the TSchemaCompare that
 * loaded them, so it has to live until the document is written. SQLite items are expanded before
 * writing, because the writer copies the child items as it finds them.
 */
#include "extensions/ExtInputData.h"

#include "assist/cache/AssistUnit.h"
#include "compare/schema/SchemaCompare.h"
#include "db/DbUnit.h"
#include "db/sql/dbUtils.h"
#include "foundation/Kinds.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "script/ScriptValue.h"
#include "script/ScriptXml.h"

namespace qv {

namespace {

std::wstring W(const char16_t* s) { return s ? fs::FromU(std::u16string_view(s)) : std::wstring(); }

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part, so
// the result always has at least one element.
std::vector<std::wstring> SplitAt(const std::wstring& s, wchar_t sep) {
    std::vector<std::wstring> r;
    std::size_t start = 0;
    for (;;) {
        std::size_t p = s.find(sep, start);
        r.push_back(s.substr(start, p == std::wstring::npos ? std::wstring::npos : p - start));
        if (p == std::wstring::npos) break;
        start = p + 1;
    }
    return r;
}

// The item is moved into the parent, so the result is a borrowed pointer; the key cases below use
// it to hang attributes on a new column.
TSchCmpItem* AddChild(TSchCmpItem& parent, const std::wstring& type, const std::wstring& name,
                      const std::wstring& value) {
    auto it = std::make_unique<TSchCmpItem>(parent.proj);
    it->objType = type;
    it->objName = name;
    it->value[0] = value;
    return parent.Add(std::move(it), -1, type == L"Attribute" ? std::wstring() : PluralOf(type));
}

// "id DESC" -> id, DESC; only a word the name is separated from by a blank is an order word:
// a column named xdesc keeps its name.
void SplitOrder(std::wstring& part, std::wstring& order) {
    order.clear();
    for (const wchar_t* w : {L"ASC", L"DESC"}) {
        std::size_t n = std::wcslen(w);
        // The size test comes first because it keeps the index of the blank in range. For "id
        // DESC" the size is 7 and n is 4, so position 2 is the blank, and erasing from there
        // leaves "id".
        if (part.size() > n && EndsText(part, w, 0) && IsBlank(part[part.size() - n - 1])) {
            order = w;
            part.erase(part.size() - n - 1);
            return;
        }
    }
}

// Moves the list in value[0] into child items and clears it. Run it once per tree: on a second
// pass the cleared value of a key or index would split into one empty part and add a nameless
// column.
void ExpandItem(TSchCmpItem& it) {
    const std::wstring& t = it.objType;
    if (EqualText(t, L"Default")) {
        if (!it.value[0].empty()) {
            // Copied before the clear, since AddChild takes its text by reference.
            std::wstring v = it.value[0];
            it.value[0].clear();
            AddChild(it, L"Attribute", L"Column", v);
        }
    } else if (EqualText(t, L"Primary Key") || EqualText(t, L"Unique Key") || EqualText(t, L"Index")) {
        std::vector<std::wstring> parts = SplitAt(it.value[0], L',');
        it.value[0].clear();
        for (std::wstring part : parts) {
            std::wstring order;
            SplitOrder(part, order);
            TSchCmpItem* col = AddChild(it, L"Column", part, L"");
            AddChild(*col, L"Attribute", L"Order", order);
        }
    } else if (EqualText(t, L"Foreign Key")) {
        std::vector<std::wstring> cols = SplitAt(it.value[0], L','), refs;
        // The first child's value lists the referenced columns. It is read before the children are
        // dropped, and the new Column items then take their place.
        if (!it.items.empty()) {
            refs = SplitAt(it.items[0]->value[0], L',');
            it.items.clear();
        }
        it.value[0].clear();
        for (std::size_t i = 0; i < cols.size(); ++i) {
            TSchCmpItem* col = AddChild(it, L"Column", cols[i], L"");
            // Columns and references pair up by position: with "a,b" and "t.x,t.y", column a gets
            // RefColumn x and RefTable t. A column without a partner gets neither attribute.
            if (i < refs.size()) {
                std::wstring tab = refs[i];
                std::wstring refCol = CutLastName(tab);
                AddChild(*col, L"Attribute", L"RefColumn", refCol);
                AddChild(*col, L"Attribute", L"RefTable", tab);
            }
        }
    }
}

// Each item before its children; children an item gains are visited too.
void ExpandTree(TSchCmpItem& it, int depth) {
    // The root is depth 0, so items down to depth 64 are expanded and deeper ones stay as they
    // were loaded.
    if (depth > 64) return;
    ExpandItem(it);
    for (std::size_t i = 0; i < it.items.size(); ++i) ExpandTree(*it.items[i], depth + 1);
}

// A folder is judged by its name, which is a plural, and any other item by its type, which is a
// singular; a new describing kind therefore needs an entry in both lists.
bool DescribesContainer(const TSchCmpItem& c) {
    if (c.IsFolder())
        return EqualText(c.objName, L"Comments") || EqualText(c.objName, L"Permissions") ||
               EqualText(c.objName, L"Schema Permissions") || EqualText(c.objName, L"Global Permissions") ||
               EqualText(c.objName, L"Variables");
    for (const wchar_t* t :
         {L"Attribute", L"Comment", L"Permission", L"Schema Permission", L"Global Permission", L"Variable"})
        if (EqualText(c.objType, t)) return true;
    return false;
}

void WriteItem(TfsXMLItem& e, const TSchCmpItem& node, bool containerOnly, int depth) {
    e.SetProp(L"name", node.objName);
    e.SetProp(L"type", node.objType);
    e.SetProp(L"value", node.value[0]);
    if (node.DDLLoaded == 1) e.SetProp(L"ddl", node.DDL[0]);
    // Checked after the properties are set, so an item at depth 65 is still written, but without
    // its children.
    if (depth > 64) return;
    for (const auto& c : node.items) {
        // The filter looks at children only, so the node the caller picked is written whatever its
        // type.
        if (containerOnly && !DescribesContainer(*c)) continue;
        WriteItem(*e.Add(L"item"), *c, containerOnly, depth + 1);
    }
}

} // namespace

void ExpandSqliteItems(TSchCmpItem& root) { ExpandTree(root, 0); }

std::unique_ptr<TfsXMLDocument> InputDataOf(const TSchCmpItem& node, int dbType, uint32_t srvVer, bool containerOnly) {
    auto doc = std::make_unique<TfsXMLDocument>();
    TfsXMLItem* root = doc->Root();
    WriteItem(*root, node, containerOnly, 0);
    root->SetProp(L"dbtype", DbTypeName(TDbType(dbType)));
    root->SetProp(L"srvver", VerToStr(srvVer));
    return doc;
}

namespace {

// Loads the compare tree of the object named by the first count parts (database, schema, object)
// into cmp, the object the tree's root; nullptr when it is not found.
TSchCmpItem* LoadCompareTree(TSchemaCompare& cmp, TAssistManager* am, const std::wstring (&parts)[3], int count) {
    cmp.hasTarget = false;
    TSchCmpSide& src = cmp.objInfo[0];
    src.am = am;
    src.srvVer = am->dbm->ServerVsn;
    src.pref = am->GetSchemaRules();
    if (!src.pref) return nullptr;
    if (!am->InitAssistData(src.ad)) return nullptr;
    const TDbType kind = am->dbm->dbType;
    std::wstring name;
    int level = 0;
    // Empty parts are left out of the name but still count for the level: "shop", "" and "orders"
    // give a two-part name with level 2, the index of the last part that is filled.
    for (int i = 0; i < count; ++i)
        if (!parts[i].empty()) {
            name += DelimName(parts[i], kind) + L".";
            level = i;
        }
    if (name.empty()) return nullptr;
    name.pop_back();
    if (!am->FindObject(name, src.ad, 0, level)) return nullptr;
    // the compare loads the found object itself: the query kind of its own level
    src.ad.qType = TQueryType(int(src.ad.qType) - 1);
    // When one step down lands on the columns query, a second step passes over it. Both have to
    // happen before InitCompare and Compare use the request.
    if (src.ad.qType == qtColumns) src.ad.qType = TQueryType(int(src.ad.qType) - 1);
    cmp.InitCompare();
    cmp.Compare();
    return cmp.CmpRoot();
}

} // namespace

std::unique_ptr<TfsXMLDocument> BuildInputData(IExtTarget& target, IqvContextInfo& context) {
    TAssistManager* am = target.AssistMng();
    if (!am || !am->dbm) return nullptr;
    const TDbType kind = am->dbm->dbType;
    const std::wstring parts[3] = {W(context.GetDBName()), W(context.GetSchemaName()), W(context.GetObjectName())};
    auto cmp = std::make_unique<TSchemaCompare>();
    TSchCmpItem* root = LoadCompareTree(*cmp, am, parts, 3);
    if (!root) return nullptr;
    // Rules whose queries list the parts of every table of a schema at once (SQLite's) give a
    // table loaded alone no children: the table is then taken from its schema's tree.
    // The schema and database are the ones the object was found in.
    const TAssistData& found = cmp->objInfo[0].ad;
    // These are copies on purpose: found refers into cmp, which may be replaced below.
    const std::wstring outer[3] = {found.pobj[1] ? found.pobj[1]->name() : parts[0],
                                   found.pobj[2] ? found.pobj[2]->name() : parts[1], L""};
    if (root->items.empty() && !parts[2].empty() && (!outer[0].empty() || !outer[1].empty())) {
        auto whole = std::make_unique<TSchemaCompare>();
        if (TSchCmpItem* container = LoadCompareTree(*whole, am, outer, 2)) {
            TSchCmpItem* table = nullptr;
            for (const auto& f : container->items) {
                if (!f->IsFolder()) continue;
                // Name and type must both match, so an object of another kind with the same name
                // is passed over.
                for (const auto& c : f->items)
                    if (EqualText(c->objName, parts[2]) && EqualText(c->objType, root->objType)) {
                        table = c.get();
                        break;
                    }
                if (table) break;
            }
            if (table) {
                // The assignment destroys the first compare together with the old root, so root
                // has to be pointed into the new tree right after it. If no table was found, the
                // childless root stays in use.
                cmp = std::move(whole);
                root = table;
            }
        }
    }
    if (kind == dbSqlite) ExpandSqliteItems(*root);
    const TSchCmpItem* start = root;
    std::wstring sub = W(context.GetSubName());
    if (!sub.empty()) {
        start = nullptr;
        for (const auto& f : root->items) {
            if (!f->IsFolder()) continue;
            // Only the name is compared here, so when two folders hold the same name, the one in
            // the earlier folder is taken.
            for (const auto& c : f->items)
                if (EqualText(c->objName, sub)) {
                    start = c.get();
                    break;
                }
            if (start) break;
        }
        if (!start) return nullptr;
    }
    return InputDataOf(*start, int(kind), am->dbm->ServerVsn, false);
}

} // namespace qv
