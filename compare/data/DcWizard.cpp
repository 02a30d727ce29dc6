// The data compare window's decisions: trees, pairing by hand, buttons, progress and report.
#include "compare/data/DcWizard.h"

#include "assist/cache/AssistUnit.h"
#include "db/DbUnit.h"
#include "foundation/MySysUtils.h"

#include <algorithm>

namespace qv {

namespace {

constexpr int32_t kKeyImg = 100; // the key picture of the column tree

std::wstring TableCaption(const TCmdTable* t, bool starred) {
    if (!t) return L"";
    std::wstring s = t->ObjPath();
    // A negative RowCount means the count is not known and is left out. With 1200 rows and a star
    // the caption reads like hr.emp(1200)*.
    if (t->RowCount >= 0) s += L"(" + std::to_wstring(t->RowCount) + L")";
    if (starred) s += L"*";
    return s;
}

// Falls back to dbOracle when the side has no connection to ask.
TDbType KindOf(const TCmdTables& side) { return side.am && side.am->dbm ? side.am->dbm->dbType : dbOracle; }

} // namespace

// Gives the index of the tree group, which must agree with the order of kGroups. DiffKind is not
// passed straight through: 1 (loose columns) becomes group 2, while 2 and 3 (key trouble) share
// group 1.
int TDcWizard::GroupOf(const TCmdTableMap& map) {
    switch (map.MapState()) {
        case mapSrc:
            return 3;
        case mapDst:
            return 4;
        default: {
            const int k = map.ColumnsMap.DiffKind();
            return k == 0 ? 0 : k == 1 ? 2 : 1;
        }
    }
}

std::vector<TMapTreeNode> TDcWizard::FillTableTree(std::wstring& hint, bool& keyWarning) const {
    // The five groups exist even without a comparator or when they stay empty, so a group's index
    // is fixed.
    std::vector<TMapTreeNode> groups(5);
    for (int g = 0; g < 5; ++g) {
        groups[size_t(g)].data.LeftCaption = kGroups[g];
        groups[size_t(g)].data.MapDisable = true;
    }
    hint.clear();
    keyWarning = false;
    bool starred = false;
    if (!FComparator) return groups;
    for (const auto& m : FComparator->items) {
        const int g = GroupOf(*m);
        TMapTreeNode n;
        n.data.Idx = m.get();
        n.data.IsMap = m->theSame;
        // Stars mark tables that will be cut: a limit of 1000 stars 1001 rows but not 1000, and a
        // limit of 0 stars none. Other groups are left unstarred.
        const bool starS = g == 0 && limit > 0 && m->Src && m->Src->RowCount > limit;
        const bool starD = g == 0 && limit > 0 && m->Dst && m->Dst->RowCount > limit;
        starred = starred || starS || starD;
        n.data.LeftCaption = TableCaption(m->Src, starS);
        n.data.RightCaption = TableCaption(m->Dst, starD);
        n.data.LeftImg = m->Src ? int32_t(m->Src->OType) : -1;
        n.data.RightImg = m->Dst ? int32_t(m->Dst->OType) : -1;
        // Lone tables and pairs without a usable key cannot be ticked. Group 2 can, although its
        // pairs start unticked.
        n.data.MapDisable = !m->Src || !m->Dst || g == 1 || g == 3 || g == 4;
        keyWarning = keyWarning || g == 1;
        groups[size_t(g)].kids.push_back(std::move(n));
    }
    if (starred)
        hint = L"* Only first " + std::to_wstring(limit) +
               L" records (ascending sorting by primary keys) will be used in comparison.";
    return groups;
}

// Nodes follow the order of ColumnsMap, keys first. Idx borrows the entry, so the tree has to be
// refilled after a call that removes or rebuilds entries.
std::vector<TMapTreeNode> TDcWizard::FillColumnTree(const TCmdTableMap& map) const {
    std::vector<TMapTreeNode> out;
    for (const auto& c : map.ColumnsMap.items) {
        TMapTreeNode n;
        n.data.Idx = c.get();
        n.data.IsMap = c->theSame;
        n.data.LeftCaption = c->Src ? c->Src->name : L"<ignore>";
        n.data.RightCaption = c->Dst ? c->Dst->name : L"<ignore>";
        n.data.LeftImg = c->Src ? (c->Src->isKey ? kKeyImg : int32_t(c->Src->colType)) : -1;
        n.data.RightImg = c->Dst ? (c->Dst->isKey ? kKeyImg : int32_t(c->Dst->colType)) : -1;
        // Key columns and columns without a partner have a fixed tick; just paired non-key columns
        // can be switched.
        n.data.MapDisable = !c->Src || !c->Dst || c->Src->isKey || c->Dst->isKey;
        n.data.maroon = c->IncompatibleTypes;
        out.push_back(std::move(n));
    }
    return out;
}

std::vector<TMapTreeNode> TDcWizard::FillResultTree() const {
    std::vector<TMapTreeNode> out;
    if (!FComparator) return out;
    auto caption = [this](const TCmdTable* t, const TTableData* rows) -> std::wstring {
        if (!t) return L"";
        const int n = rows ? rows->RowsCnt() : 0;
        // A loaded count equal to the limit is shown as a cut one, as in hr.emp [first 1000]. A
        // side whose rows are not loaded shows 0.
        return t->ObjPath() + L" [" + (limit > 0 && n == limit ? L"first " : L"") + std::to_wstring(n) + L"]";
    };
    for (const auto& m : FComparator->items) {
        if (!m->theSame || !m->IsCompared) continue;
        TMapTreeNode n;
        n.data.Idx = m.get();
        n.data.IsMap = m->IsToSync;
        n.data.LeftCaption = caption(m->Src, m->SrcTable.get());
        n.data.RightCaption = caption(m->Dst, m->DstTable.get());
        n.data.LeftImg = m->Src ? int32_t(m->Src->OType) : -1;
        n.data.RightImg = m->Dst ? int32_t(m->Dst->OType) : -1;
        // Ticking needs a difference to carry over and a destination that is a real table, so a
        // pair whose destination is another object type is shown but locked.
        n.data.MapDisable = !m->Src || !m->Dst || !m->HasDiffRows() || !m->IsCompared || m->Dst->OType != otTable;
        out.push_back(std::move(n));
    }
    return out;
}

// Pairs two tables by hand, breaking up whatever held them. With A-B and C-D, mapping A to D
// removes both pairs, lists B and C alone and adds A-D. The comparator must exist, and pointers to
// the removed maps become invalid.
TCmdTableMap* TDcWizard::MapTableTo(TCmdTable* src, TCmdTable* dst) {
    TDataComparator& c = *FComparator;
    // Widowed partners are collected first and added after the scan, because Add inserts into the
    // very list being walked.
    std::vector<TCmdTable*> alone;
    for (size_t i = 0; i < c.items.size();) {
        TCmdTableMap* m = c.items[i].get();
        if ((src && m->Src == src) || (dst && m->Dst == dst)) {
            if (m->Src && m->Src != src) alone.push_back(m->Src);
            if (m->Dst && m->Dst != dst) alone.push_back(m->Dst);
            // The index stays put after an erase, since the next entry has moved into this place.
            c.items.erase(c.items.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    for (TCmdTable* t : alone) {
        // A table does not tell its side, so it is looked up by address among the source tables.
        const bool isSrc =
            std::any_of(c.Src.items.begin(), c.Src.items.end(), [t](const auto& p) { return p.get() == t; });
        isSrc ? c.Add(t, nullptr) : c.Add(nullptr, t);
    }
    FNewTblMap = c.Add(src, dst);
    return FNewTblMap;
}

void TDcWizard::UnmapTable(TCmdTableMap* map) {
    if (!map || map->MapState() != mapLike) return;
    TDataComparator& c = *FComparator;
    // Both tables are copied out before Remove destroys the map that names them.
    TCmdTable *s = map->Src, *d = map->Dst;
    auto aloneHeld = [&](TCmdTable* t, bool src) {
        return std::any_of(c.items.begin(), c.items.end(),
                           [&](const auto& m) { return src ? m->Src == t && !m->Dst : m->Dst == t && !m->Src; });
    };
    c.Remove(map);
    // A table that already has a lone entry does not get a second one.
    if (!aloneHeld(s, true)) c.Add(s, nullptr);
    if (!aloneHeld(d, false)) c.Add(nullptr, d);
}

// Pairs src with dst, or with unpair set leaves both alone; former partners become lone entries.
// With a-x and b-y, joining a to y leaves x and b alone. Returns true when DiffKind changed, since
// the table may then belong in another group.
bool TDcWizard::RemapColumns(TCmdTableMap& map, TCmdColumn* src, TCmdColumn* dst, bool unpair) {
    const int before = map.ColumnsMap.DiffKind();
    auto& items = map.ColumnsMap.items;
    // The same two-step scheme as in MapTableTo: Add would otherwise insert in sorted order into
    // the list under the loop.
    std::vector<std::pair<TCmdColumn*, TCmdColumn*>> readd;
    for (size_t i = 0; i < items.size();) {
        TCmdColumnMap* c = items[i].get();
        if ((src && c->Src == src) || (dst && c->Dst == dst)) {
            if (c->Src == src && c->Dst && c->Dst != dst) readd.emplace_back(nullptr, c->Dst);
            if (c->Dst == dst && c->Src && c->Src != src) readd.emplace_back(c->Src, nullptr);
            items.erase(items.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    for (const auto& [s, d] : readd) map.ColumnsMap.Add(s, d);
    if (unpair) {
        if (src) map.ColumnsMap.Add(src, nullptr);
        if (dst) map.ColumnsMap.Add(nullptr, dst);
        // Cleared because the entry it pointed to may have just been destroyed, and unpairing
        // leaves no single new one.
        FNewColMap = nullptr;
    } else {
        FNewColMap = map.ColumnsMap.Add(src, dst);
    }
    const bool changed = map.ColumnsMap.DiffKind() != before;
    if (changed) FNewTblMap = &map;
    return changed;
}

// Flips the key mark of an entry on both sides. Unmarking the sole paired key moves DiffKind from
// 0 to 3, and the return value reports such a change. The mark is written to the columns
// themselves, so a later MapColumns sees it.
bool TDcWizard::ToggleKey(TCmdTableMap& map, TCmdColumnMap* col) {
    if (!col) return false;
    const int before = map.ColumnsMap.DiffKind();
    // An entry with a key on just one side counts as a key, so the first toggle clears both sides.
    const bool key = !col->isKey;
    TCmdColumn *s = col->Src, *d = col->Dst;
    if (s) s->isKey = key;
    if (d) d->isKey = key;
    // Removing and adding again recomputes the entry's own key flag and its place. It destroys
    // col, hence the copies of both columns above; the caller must go on with FNewColMap.
    map.ColumnsMap.Remove(col);
    FNewColMap = map.ColumnsMap.Add(s, d);
    const bool changed = map.ColumnsMap.DiffKind() != before;
    if (changed) FNewTblMap = &map;
    return changed;
}

// Swaps an entry with the one delta places away. It refuses unknown entries, places outside the
// list and a partner of another Category, so keys, pairs and lone columns stay in their blocks, as
// Add expects.
bool TDcWizard::MoveColumn(TCmdTableMap& map, TCmdColumnMap* col, int delta) {
    auto& items = map.ColumnsMap.items;
    const int i = map.ColumnsMap.IndexOf(col), j = i + delta;
    if (i < 0 || j < 0 || j >= int(items.size())) return false;
    if (items[size_t(j)]->Category() != col->Category()) return false;
    std::swap(items[size_t(i)], items[size_t(j)]);
    return true;
}

// Returns progress in thousandths. Zero units is an end signal and not a step, so the total can be
// raised just by a call that also reports units.
int TDcWizard::OnProgress(int units, int totalChange) {
    if (units != 0) {
        FCurProgress += units;
        FTotalProgress += totalChange;
        // 250 units of 1000 give 250. The product is taken in 64 bits, as 3,000,000 units times
        // 1000 would not fit in 32.
        return FTotalProgress > 0 ? int(int64_t(FCurProgress) * 1000 / FTotalProgress) : 0;
    }
    if (totalChange != 0)
        FSyncCompleted = uint8_t(totalChange);
    else
        FCompareCompleted = true;
    return 1000;
}

TDcButtons TDcWizard::Buttons(bool bothChecked) const {
    TDcButtons b;
    // Tests one flag, given as a member pointer, over the table maps; without a comparator the
    // answer is false.
    auto anyPair = [this](bool TCmdTableMap::*flag) {
        return FComparator && std::any_of(FComparator->items.begin(), FComparator->items.end(),
                                          [flag](const auto& m) { return (*m).*flag; });
    };
    switch (page) {
        case 0:
            b.next = bothChecked;
            break;
        case 1:
            b.next = FComparator && std::any_of(FComparator->items.begin(), FComparator->items.end(),
                                                [](const auto& m) { return m->theSame; });
            break;
        case 2:
            // Next opens when the comparison has ended and shuts again once a synchronisation
            // state is set.
            b.next = FCompareCompleted && FSyncCompleted == 0;
            break;
        case 3:
            b.next = anyPair(&TCmdTableMap::IsToSync);
            b.nextCaption = L"Sync";
            break;
        default:
            break;
    }
    // Next must be settled before this line, because back, and through it close, depend on it on
    // page 2. There they stay off during the work and return when next is on or the state is 2.
    b.back = page >= 1 && (page != 2 || b.next || FSyncCompleted == 2);
    b.close = page == 2 ? b.back : true;
    b.report = page == 3;
    b.save = page == 3;
    b.saveScript = page == 3 && anyPair(&TCmdTableMap::IsToSync);
    // Stop is on until the comparison ends, and again while the synchronisation state is 1.
    b.stop = !(FCompareCompleted && FSyncCompleted != 1);
    b.schedule = page >= 1 || b.next;
    return b;
}

// Builds the report text from the current maps, with names delimited for each side's own server
// kind. A missing connection name drops its " on " part.
TDcReport TDcWizard::Report(const TComparatorParams& p, const std::wstring& scopeWord,
                            const std::vector<std::wstring>& options) const {
    TDcReport r;
    const TDbType sk = FComparator ? KindOf(FComparator->Src) : dbOracle,
                  dk = FComparator ? KindOf(FComparator->Dst) : dbOracle;
    r.header1 = L"Source " + scopeWord + L" " + p.Src.NamePath(sk) +
                (p.Src.connName.empty() ? L"" : L" on " + p.Src.connName) + L"\r\nDestination " + scopeWord + L" " +
                p.Dst.NamePath(dk) + (p.Dst.connName.empty() ? L"" : L" on " + p.Dst.connName);
    r.header2 = L"Options:\r\n";
    for (size_t i = 0; i < options.size(); ++i) r.header2 += (i ? L"\r\n" : L"") + options[i];
    int srcOnly = 0, dstOnly = 0, noKey = 0, structDiff = 0, unchanged = 0, modified = 0;
    if (FComparator)
        for (const auto& m : FComparator->items) {
            TDcReport::TRow row;
            row.src = m->Src ? m->Src->SqlName(sk) : L"";
            row.dst = m->Dst ? m->Dst->SqlName(dk) : L"";
            const TCmdState st = m->MapState();
            // DiffKind is asked just for real pairs; a lone table would otherwise be graded as
            // lacking a key.
            const int kind = st == mapLike ? m->ColumnsMap.DiffKind() : 0;
            if (st == mapSrc) {
                row.status = L"Source Only";
                ++srcOnly;
            } else if (st == mapDst) {
                row.status = L"Destination Only";
                ++dstOnly;
            } else if (kind == 1) {
                // The tests run from structure to data, so a pair with loose columns or no paired
                // key is filed there before its rows are looked at. Each table adds to exactly one
                // total.
                row.status = L"Columns don't Match";
                ++structDiff;
            } else if (kind >= 2) {
                row.status = L"Without Matching Primary Key";
                ++noKey;
            } else if (m->HasDiffRows()) {
                const TCmdDataMapHolder& h = m->DataMapHolder;
                std::vector<std::wstring> parts;
                // Wording takes the source as the wanted state: rows found just there are new,
                // rows found just in the destination are deleted. These counts go to dataStatus,
                // and status is left unset.
                if (h.SrcCount() > 0) parts.push_back(CountNoun(h.SrcCount(), L"new record"));
                if (h.DstCount() > 0) parts.push_back(CountNoun(h.DstCount(), L"deleted record"));
                if (h.DiffCount() > 0) parts.push_back(CountNoun(h.DiffCount(), L"modified record"));
                for (size_t i = 0; i < parts.size(); ++i) row.dataStatus += (i ? L", " : L"") + parts[i];
                ++modified;
            } else {
                row.status = L"Unchanged";
                ++unchanged;
            }
            r.rows.push_back(std::move(row));
        }
    const std::pair<int, const wchar_t*> totals[] = {
        {srcOnly, L" source only"},       {dstOnly, L" destination only"},
        {noKey, L" without primary key"}, {structDiff, L" structurally different"},
        {unchanged, L" unchanged"},       {modified, L" modified"}};
    std::wstring footer;
    for (const auto& [n, what] : totals)
        if (n > 0) footer += (footer.empty() ? L"" : L"; ") + CountNoun(n, L"table") + what;
    r.footer = L"Total: " + footer + L".";
    return r;
}

} // namespace qv
