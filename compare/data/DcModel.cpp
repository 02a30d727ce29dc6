// The data compare's model: tables and columns of both sides, their pairing rules, the row pairs
// of a comparison and the parameters naming the compared objects. Nothing here reads a database.
#include "compare/data/DataCompare.h"

#include "datatools/BindTypes.h"
#include "db/sql/dbUtils.h"
#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

namespace {

// With caseSens off, names differing just in letter case count as the same table or column.
bool SameName(const std::wstring& a, const std::wstring& b, bool caseSens) {
    return caseSens ? a == b : EqualIdentText(a, b);
}

bool IsTextClass(TBindType t) { return t == btString || t == btStringW; }

} // namespace

// ---- tables and columns ------------------------------------------------------------------------

std::wstring TCmdTable::ObjPath() const {
    // Empty parts are skipped along with their dot, so an empty Database with Schema hr and Name
    // emp gives hr.emp. Nothing is delimited, which suits captions; SqlName builds the delimited
    // form.
    std::wstring out;
    for (const std::wstring* part : {&Database, &Schema, &Name}) {
        if (part->empty()) continue;
        if (!out.empty()) out += L'.';
        out += *part;
    }
    return out;
}

std::wstring TCmdTable::SqlName(TDbType dbType) const {
    std::wstring out;
    // The database part needs both a server kind that has databases and schemas and a non-empty
    // name; otherwise the result starts at the schema or the bare table name.
    if (HasDbAndSchema(dbType) && !Database.empty()) out = DelimName(Database, dbType) + L".";
    if (!Schema.empty()) out += DelimName(Schema, dbType) + L".";
    return out + DelimName(Name, dbType);
}

// Returns the first match in column order, or null. With anyKey set the key argument is ignored;
// otherwise a column of the right name but the other key state is passed over.
TCmdColumn* TCmdTable::FindColumn(const std::wstring& name, bool caseSens, bool anyKey, bool key) const {
    for (const auto& c : Columns)
        if (SameName(c->name, name, caseSens) && (anyKey || c->isKey == key)) return c.get();
    return nullptr;
}

TCmdTable* TCmdTables::FindByName(const std::wstring& name, bool caseSens, bool alwaysFirst) const {
    // alwaysFirst drops the name test entirely, so a table of a different name can be returned.
    if (alwaysFirst) return items.empty() ? nullptr : items.front().get();
    for (const auto& t : items)
        if (SameName(t->Name, name, caseSens)) return t.get();
    return nullptr;
}

// ---- column pairs ------------------------------------------------------------------------------

TCmdColumnMap::TCmdColumnMap(TCmdColumn* src, TCmdColumn* dst) : TCmdObjMap(src, dst) {
    // One key side is enough to make the pair a key pair, which moves it into the key categories
    // of the list.
    isKey = (src && src->isKey) || (dst && dst->isKey);
    if (src && dst) {
        const TBindType a = GetBindType(src->dataType), b = GetBindType(dst->dataType);
        // Equal bind types fit, and so do the two text classes with each other: btString against
        // btStringW is not flagged. A column without a partner is not judged here.
        IncompatibleTypes = !(a == b || (IsTextClass(a) && IsTextClass(b)));
    }
}

// Ranks for sorting: a key adds 4, a pair adds 2, a source column alone adds 1 and a destination
// column alone 0. A paired key is thus 6 and an unpaired source key 5.
int TCmdColumnMap::Category() const {
    const TCmdState s = MapState();
    return (isKey ? 4 : 0) + (s == mapLike ? 2 : s == mapSrc ? 1 : 0);
}

int32_t TCmdColumnMap::SortPos() const {
    // At least one side must be set, since Dst is read when Src is null. A key pair at positions 1
    // and 3 averages 2 and sorts as (6 << 16) + 2 = 393218; the category dominates as long as
    // positions stay below 65536.
    const int32_t pos = Src && Dst ? (Src->position + Dst->position) / 2 : Src ? Src->position : Dst->position;
    return (int32_t(Category()) << 16) + pos;
}

TCmdColumnMap* TCmdColumnMaps::Add(TCmdColumn* src, TCmdColumn* dst) {
    auto m = std::make_unique<TCmdColumnMap>(src, dst);
    const int32_t pos = m->SortPos();
    // The list runs from high SortPos to low, so keys come first. The strict comparison puts a new
    // entry behind those with an equal value.
    auto at = std::find_if(items.begin(), items.end(), [pos](const auto& p) { return p->SortPos() < pos; });
    return items.insert(at, std::move(m))->get();
}

// Grades the pairing: 0 when everything is paired including a key, 1 when just non-key columns are
// left over, 2 when a key column has no partner, 3 when no key is paired. An unpaired key wins at
// once, and 3 overrides 1. An empty list gives 3.
int TCmdColumnMaps::DiffKind() const {
    bool pairedKey = false;
    int result = 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const TCmdColumnMap& m = **it;
        const TCmdState s = m.MapState();
        if (s == mapSrc || s == mapDst) {
            const TCmdColumn* c = s == mapSrc ? m.Src : m.Dst;
            if (c->isKey) return 2;
            result = 1;
        } else if (s == mapLike && m.Src->isKey) {
            pairedKey = true;
        }
    }
    return pairedKey ? result : 3;
}

int TCmdColumnMaps::IndexOf(const TCmdColumnMap* m) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == m) return int(i);
    return -1;
}

void TCmdColumnMaps::Remove(const TCmdColumnMap* m) {
    const int i = IndexOf(m);
    // Erasing destroys the entry, so pointers to it die here. An entry that is not in the list is
    // ignored.
    if (i >= 0) items.erase(items.begin() + i);
}

// ---- row pairs ---------------------------------------------------------------------------------

void TCmdDataMapHolder::Add(int32_t srcRow, int32_t dstRow, bool equal) {
    TCmdDataMap d;
    d.SrcRow = srcRow;
    d.DstRow = dstRow;
    d.IsEqual = equal;
    // Rows that differ start out chosen for synchronisation.
    d.Selected = !equal;
    size_t at;
    switch (d.MapState()) {
        case mapLike:
            if (equal) {
                at = size_t(FMatchCount++);
            } else {
                at = size_t(FMatchCount + FDiffCount);
                ++FDiffCount;
            }
            break;
        case mapSrc:
            at = size_t(FMatchCount + FDiffCount + FSourceCount);
            ++FSourceCount;
            break;
        case mapDst:
            at = items.size();
            ++FDestCount;
            break;
        default:
            // A pair with neither row is dropped before it can touch the list or the counters.
            return;
    }
    items.insert(items.begin() + std::ptrdiff_t(at), d);
}

void TCmdDataMapHolder::Clear() {
    items.clear();
    // The counters must fall with the list, or the next Add would compute an index past its end.
    FMatchCount = FDiffCount = FSourceCount = FDestCount = 0;
}

int TCmdDataMapHolder::RowsToSync() const {
    int n = 0;
    // Matches form the first run, so counting can start right behind them.
    for (size_t i = size_t(FMatchCount); i < items.size(); ++i)
        if (!items[i].IsEqual && items[i].Selected) ++n;
    return n;
}

// ---- table pairs -------------------------------------------------------------------------------

TCmdTableMap::TCmdTableMap(TTabelMapModel* owner, TCmdTable* src, TCmdTable* dst, bool caseSens)
    : TCmdObjMap(src, dst), Owner(owner) {
    MapColumns(caseSens);
    // A pair that cannot be compared cleanly starts unticked; one-sided entries keep what the base
    // class set.
    if (src && dst && ColumnsMap.DiffKind() != 0) theSame = false;
}

// Pairs columns by name and key state together. A key id facing a non-key id yields two lone
// entries, and DiffKind then reports 2. Rebuilding destroys the old entries, including pairs made
// by hand.
void TCmdTableMap::MapColumns(bool caseSens) {
    ColumnsMap.items.clear();
    if (Src)
        for (const auto& c : Src->Columns)
            ColumnsMap.Add(c.get(), Dst ? Dst->FindColumn(c->name, caseSens, false, c->isKey) : nullptr);
    if (Dst)
        for (const auto& c : Dst->Columns)
            if (!Src || !Src->FindColumn(c->name, caseSens, false, c->isKey)) ColumnsMap.Add(nullptr, c.get());
}

void TCmdTableMap::UnmapAll() {
    ColumnsMap.items.clear();
    if (Src)
        for (const auto& c : Src->Columns) ColumnsMap.Add(c.get(), nullptr);
    if (Dst)
        for (const auto& c : Dst->Columns) ColumnsMap.Add(nullptr, c.get());
}

bool TCmdTableMap::HasDiffRows() const {
    return DataMapHolder.DiffCount() + DataMapHolder.SrcCount() + DataMapHolder.DstCount() > 0;
}

bool TCmdTableMap::IsMatchCells(int srcCol, int srcRow, int dstCol, int dstRow) {
    // The options add bits to the equality flag: both on gives 1 + 2 + 4 = 7. SrcTable and
    // DstTable must be loaded, as both are dereferenced.
    int flags = 1; // equality only
    if (Owner && Owner->CompareOptions.TreatNullString) flags |= 2;
    if (Owner && Owner->CompareOptions.IgnorTrailingSpaces) flags |= 4;
    return SrcTable->CompareCells(srcCol, srcRow, *DstTable, dstCol, dstRow, flags) == 0;
}

// ---- the model ---------------------------------------------------------------------------------

TTabelMapModel::~TTabelMapModel() = default;

TCmdTableMap* TTabelMapModel::Add(TCmdTable* src, TCmdTable* dst) {
    auto m = std::make_unique<TCmdTableMap>(this, src, dst, CompareOptions.CaseSensMatching);
    if (m->MapState() != mapLike) {
        items.push_back(std::move(m));
        return items.back().get();
    }
    // Pairs stay ahead of one-sided entries, so a new pair goes before the first of those.
    // Returned pointers survive the shifting, because the list holds owning pointers and not the
    // maps themselves.
    auto at = std::find_if(items.begin(), items.end(), [](const auto& p) { return p->MapState() != mapLike; });
    return items.insert(at, std::move(m))->get();
}

void TTabelMapModel::MapTables() {
    const bool cs = CompareOptions.CaseSensMatching, first = CompareOptions.IgnorMatching;
    // Entries are added to whatever the list holds, so it should be empty on entry. Source tables
    // without a match get a null destination.
    for (const auto& t : Src.items) Add(t.get(), Dst.FindByName(t->Name, cs, first));
    // With the first paired with the first, every other destination table stays alone.
    for (const auto& t : Dst.items) {
        // When names are ignored, a name lookup says nothing about pairing, so the maps just made
        // are searched instead.
        const bool paired =
            first ? std::any_of(items.begin(), items.end(), [&](const auto& m) { return m->Dst == t.get(); })
                  : Src.FindByName(t->Name, cs, false) != nullptr;
        if (!paired) Add(nullptr, t.get());
    }
}

void TTabelMapModel::UnmapAll() {
    items.clear();
    for (const auto& t : Src.items) Add(t.get(), nullptr);
    for (const auto& t : Dst.items) Add(nullptr, t.get());
}

void TTabelMapModel::ClearResults() {
    for (const auto& m : items) {
        // Pairing and theSame survive; just the outcome of the last run goes.
        m->DataMapHolder.Clear();
        m->IsCorrupted = m->IsCompared = m->IsToSync = false;
        m->failure.clear();
    }
}

int TTabelMapModel::IndexOf(const TCmdTableMap* m) const {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == m) return int(i);
    return -1;
}

void TTabelMapModel::Remove(const TCmdTableMap* m) {
    const int i = IndexOf(m);
    if (i >= 0) items.erase(items.begin() + i);
}

// ---- parameters --------------------------------------------------------------------------------

std::wstring TItemParams::NamePath(TDbType dbType) const {
    std::wstring out;
    if (HasDbAndSchema(dbType)) out = dbName;
    // Without a schema the table name is left out too, and the path ends at the database or is
    // empty.
    if (schName.empty()) return out;
    if (!out.empty()) out += L'.';
    out += schName;
    if (!tabelName.empty()) out += L'.' + tabelName;
    return out;
}

} // namespace qv
