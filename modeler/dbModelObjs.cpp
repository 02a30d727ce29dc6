/*
 * Copies, compares, finds and renames the objects of the logical model. Copies and comparisons
 * climb the class chain: a descendant calls the inherited Assign or Equals first, then handles its
 * own fields, and a database object passes the work on to its three lists, which do the same for
 * their items. A relation holds its target as a database, schema and name triple, so the target is
 * looked up in the logical model when asked for. RenameObject therefore rewrites those triples
 * before it changes the object they name.
 */
#include "modeler/dbModelObjs.h"

#include "assist/cache/CacheRows.h"
#include "db/sql/dbUtils.h"
#include "ui/diagram/DgrScene.h"

namespace qv {

// The enumerators of TlmLinkType count from 0 and index this array: lt_1toN_Ident is 3 and reads
// "1:N Identifying". A new link type needs its text at the same position, and the size 5 changed
// here and in the header.
const wchar_t* const LinkTypeNames[5] = {L"Simple", L"1:1 Identifying", L"1:1 Non Identifying", L"1:N Identifying",
                                         L"1:N Non Identifying"};

namespace {

bool ListHasText(const std::vector<std::wstring>& list, const std::wstring& s) {
    for (const std::wstring& x : list)
        if (EqualText(x, s)) return true;
    return false;
}

} // namespace

void TdmNamedObject::Assign(const TdmNamedObject& source) {
    SetComment(source.Comment());
    SetName(source.Name());
}

// typeid compares the dynamic classes, so a descendant does not equal its base, and a null obj
// gives false. The overrides rely on this test: once it has passed, their static_cast to their own
// class is valid.
bool TdmNamedObject::Equals(const TdmNamedObject* obj) const {
    return obj && typeid(*obj) == typeid(*this) && EqualText(Name(), obj->Name()) && Comment() == obj->Comment();
}

// The cast stands before the first assignment, so a source of the wrong class throws while the
// column is still unchanged.
void TlmColumn::Assign(const TdmNamedObject& source) {
    const auto& s = dynamic_cast<const TlmColumn&>(source);
    TdmNamedObject::Assign(s);
    dataType = s.dataType;
    isnull = s.isnull;
    key = s.key;
    default_ = s.default_;
}

bool TlmColumn::Equals(const TdmNamedObject* obj) const {
    if (!TdmNamedObject::Equals(obj)) return false;
    const auto* c = static_cast<const TlmColumn*>(obj);
    return EqualText(dataType, c->dataType) && isnull == c->isnull;
}

TObjType TlmColumn::DType() const { return StrToDType(dataType); }

void TlmLink::Assign(const TdmNamedObject& source) {
    const auto& s = dynamic_cast<const TlmLink&>(source);
    TdmNamedObject::Assign(s);
    refDB = s.refDB;
    refSchema = s.refSchema;
    refTable = s.refTable;
    linkType = s.linkType;
    srcColumns = s.srcColumns;
    refColumns = s.refColumns;
    onDelete = s.onDelete;
    onUpdate = s.onUpdate;
}

bool TlmLink::Equals(const TdmNamedObject* obj) const {
    if (!TdmNamedObject::Equals(obj)) return false;
    const auto* l = static_cast<const TlmLink*>(obj);
    return EqualText(refDB, l->refDB) && EqualText(refSchema, l->refSchema) && EqualText(refTable, l->refTable) &&
           srcColumns == l->srcColumns && refColumns == l->refColumns;
}

bool TlmLink::IsRef(const TlmDBObject* ref) const {
    return ref && EqualText(ref->Database(), refDB) && EqualText(ref->Schema(), refSchema) &&
           EqualText(ref->Name(), refTable);
}

void TlmIndex::Assign(const TdmNamedObject& source) {
    const auto& s = dynamic_cast<const TlmIndex&>(source);
    TdmNamedObject::Assign(s);
    columns = s.columns;
    key = s.key;
}

bool TlmIndex::Equals(const TdmNamedObject* obj) const {
    if (!TdmNamedObject::Equals(obj)) return false;
    const auto* x = static_cast<const TlmIndex*>(obj);
    return key == x->key && columns == x->columns;
}

// AssignList frees the old items first, so pointers taken earlier to this object's columns, links
// or keys dangle after the call.
void TlmDBObject::Assign(const TdmNamedObject& source) {
    const auto& s = dynamic_cast<const TlmDBObject&>(source);
    TdmNamedObject::Assign(s);
    OType = s.OType;
    FSchema = s.FSchema;
    FDatabase = s.FDatabase;
    columns.AssignList(s.columns);
    links.AssignList(s.links);
    keys.AssignList(s.keys);
}

bool TlmDBObject::Equals(const TdmNamedObject* obj) const {
    if (!TdmNamedObject::Equals(obj)) return false;
    const auto* o = static_cast<const TlmDBObject*>(obj);
    return EqualText(FSchema, o->FSchema) && EqualText(FDatabase, o->FDatabase) && OType == o->OType &&
           columns.Equals(&o->columns) && keys.Equals(&o->keys) && links.Equals(&o->links);
}

TlmLink* TlmDBObject::AddJoin(const TlmDBObject* ref) {
    TlmLink* l = links.NewItem();
    l->refDB = ref->Database();
    l->refSchema = ref->Schema();
    l->refTable = ref->Name();
    return l;
}

TlmLink* TlmDBObject::FindJoin(const std::wstring& ref_DB, const std::wstring& refSch,
                               const std::wstring& refTbl) const {
    for (const auto& l : links)
        if (EqualText(l->refSchema, refSch) && EqualText(l->refTable, refTbl) && EqualText(l->refDB, ref_DB))
            return l.get();
    return nullptr;
}

char TlmDBObject::ColumnKey(const std::wstring& colName) const {
    for (const auto& l : links)
        if (ListHasText(l->srcColumns, colName)) return 'F';
    return 0;
}

int TLogicalModel::FindObjIdx(const std::wstring& db, const std::wstring& sch, const std::wstring& objname) const {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        const TlmDBObject* o = FItems[i].get();
        if (EqualText(o->Database(), db) && EqualText(o->Schema(), sch) && EqualText(o->Name(), objname)) return int(i);
    }
    return -1;
}

TlmDBObject* TLogicalModel::FindObj(const std::wstring& db, const std::wstring& sch,
                                    const std::wstring& objname) const {
    const int i = FindObjIdx(db, sch, objname);
    return i < 0 ? nullptr : FItems[std::size_t(i)].get();
}

// CutLastName takes the last part off rest, so the order of the three calls decides what each one
// gets: Shop.dbo.Orders gives Orders, then dbo, then Shop. A bare Orders is searched with empty
// schema and database, and so finds only an object whose own are empty too.
TlmDBObject* TLogicalModel::FindObj(const std::wstring& fullname) const {
    std::wstring rest = fullname;
    const std::wstring name = CutLastName(rest);
    const std::wstring schema = CutLastName(rest);
    const std::wstring database = CutLastName(rest);
    return FindObj(database, schema, name);
}

// If obj is already in the model, its present name counts as taken: an object called Table1 with
// the base Table moves on to Table2, or the next free number.
void TLogicalModel::UniqueName(TlmDBObject* obj, const std::wstring& nameBase) const {
    for (int n = 1;; ++n) {
        const std::wstring candidate = nameBase + std::to_wstring(n);
        if (!FindObj(obj->Database(), obj->Schema(), candidate)) {
            obj->SetName(candidate);
            return;
        }
    }
}

TdmDiagram::~TdmDiagram() { delete designer; }

TDatabaseModel::TDatabaseModel() : logicalModel(std::make_unique<TLogicalModel>()) { logicalModel->dbModel = this; }

TDatabaseModel::~TDatabaseModel() {
    logicalModel.reset();
    diagrams.clear();
}

TdmDiagram* TDatabaseModel::NewDiagram(TdmDiagramType diagramType) {
    auto d = std::make_unique<TdmDiagram>();
    d->diagramType = diagramType;
    d->dbModel = this;
    // Growing the vector moves the unique_ptrs but not the diagrams, so the returned pointer stays
    // valid until the diagram is removed.
    diagrams.push_back(std::move(d));
    return diagrams.back().get();
}

TlmDBObject* TDatabaseModel::FindLinkDest(const TlmLink* link) const {
    return logicalModel->FindObj(link->refDB, link->refSchema, link->refTable);
}

TlmDBObject* TDatabaseModel::FindLinkSource(const TlmLink* link) const {
    for (const auto& o : *logicalModel)
        if (o->links.IndexOf(link) >= 0) return o.get();
    return nullptr;
}

bool TDatabaseModel::IsRefToHidden(const TlmLink* link) const {
    const TlmDBObject* dest = FindLinkDest(link);
    return dest && dest->hidden;
}

std::wstring TDatabaseModel::ObjQualName(const TlmDBObject* obj) const {
    std::wstring s = DelimName(obj->Schema(), dbType) + L"." + DelimName(obj->Name(), dbType);
    if (!IsTwoPartNaming(dbType)) s = DelimName(obj->Database(), dbType) + L"." + s;
    return s;
}

bool TDatabaseModel::RenameObject(TlmDBObject* obj, const std::wstring& NewName, const std::wstring& NewSchema,
                                  const std::wstring& NewDB) {
    // False when only letter case changes, such as Orders to ORDERS. The search below would then
    // find obj itself and refuse the rename.
    const bool moves =
        !EqualText(NewName, obj->Name()) || !EqualText(NewSchema, obj->Schema()) || !EqualText(NewDB, obj->Database());
    if (moves && logicalModel->FindObj(NewDB, NewSchema, NewName)) return false;
    // obj must keep its old triple during this loop, because IsRef compares each relation with it.
    // The loop also covers obj's own links, so a relation of the object to itself follows the
    // rename.
    for (const auto& o : *logicalModel)
        for (const auto& l : o->links)
            if (l->IsRef(obj)) {
                l->refTable = NewName;
                l->refSchema = NewSchema;
                l->refDB = NewDB;
            }
    obj->SetName(NewName);
    obj->SetSchema(NewSchema);
    obj->SetDatabase(NewDB);
    return true;
}

} // namespace qv
