/*
 * Builds and searches the schema compare tree, in which a node owns its children through items and
 * answers name lookups from index_. Add files a node under a folder but registers it with the
 * object that holds the folder, and the searches and name functions look through folders in the
 * same way. linkByVal decides whether a node's name comes from objName or from value. Release
 * leaves an empty place in items, so Compact has to run before the other loops over items, which
 * dereference each entry.
 */
#include "compare/schema/SchCmpUnit.h"

#include "assist/cache/CacheRows.h"
#include "compare/schema/SchemaCompare.h"
#include "db/sql/dbUtils.h"
#include "foundation/MySysUtils.h"

#include <iterator>

namespace qv {

namespace {

bool NameRuleIgnoresCase(const TSchCmpItem& n) { return !n.proj || (n.proj->ignoreFlags & kIgnoreCase); }

bool SameName(const TSchCmpItem& n, const std::wstring& a, const std::wstring& b, bool attribute) {
    return attribute || NameRuleIgnoresCase(n) ? EqualText(a, b) : a == b;
}

} // namespace

std::unique_ptr<TSchCmpItem> TSchCmpItem::CreateFolder(TSchemaCompare* aProj, const std::wstring& aName) {
    auto f = std::make_unique<TSchCmpItem>(aProj);
    f->objType = L"Folder";
    f->objName = aName;
    return f;
}

bool TSchCmpItem::noCompare() const {
    return FnoCompare || (IsAttribute() && (state == coNewInSource || state == coNewInTarget));
}

// The threshold relies on the order of the type table behind SchCmpTypeIndex, so a type inserted
// before the tables shifts it.
bool TSchCmpItem::IsDBObject() const { return SchCmpTypeIndex(objType) > 48; }

// An item whose state is still coUnknown counts as present on both sides.
bool TSchCmpItem::HasSrc(TSourceIndex srcIdx) const {
    return srcIdx == 0 ? state != coNewInTarget : state != coNewInSource;
}

// With linkByVal above 0 the value serves as the name and is returned without a HasSrc check.
// ValueText is the mirror image and then shows objName, so a row still has both texts.
std::wstring TSchCmpItem::DisplayName(TSourceIndex srcIdx) const {
    if (linkByVal > 0) return value[srcIdx];
    return HasSrc(srcIdx) ? objName : std::wstring();
}

std::wstring TSchCmpItem::DisplayName() const { return DisplayName(state == coNewInTarget ? 1 : 0); }

std::wstring TSchCmpItem::ValueText(TSourceIndex srcIdx) const {
    if (linkByVal == 0) return value[srcIdx];
    return HasSrc(srcIdx) ? objName : std::wstring();
}

std::vector<std::wstring> TSchCmpItem::GetObjNames(TSourceIndex srcIdx) const {
    std::vector<std::wstring> names;
    for (const TSchCmpItem* n = this; n && n->parent; n = n->parent)
        if (!n->IsFolder()) names.push_back(n->linkByVal <= 0 ? n->objName : n->value[srcIdx]);
    return names;
}

TSchCmpItem* TSchCmpItem::FindItem(const std::wstring& name, const std::wstring& oType, const std::wstring& lTypes) {
    // Only the tree's root can match here: the recursive calls below go to folders, which have a
    // parent.
    if (!parent && (EqualText(objType, oType) || (!lTypes.empty() && InCommaList(objType, lTypes)))) return this;
    const bool wantFolder = oType == L"Folder";
    for (auto& c : items) {
        // Asked for a folder, the search compares folders by name but does not enter them. For
        // other types it goes into each folder, except for attributes, which hang directly under
        // their object.
        if (!c->IsFolder() || wantFolder) {
            if (SameName(*this, c->objName, name, c->IsAttribute()) && (oType.empty() || EqualText(oType, c->objType)))
                return c.get();
        } else if (oType != L"Attribute") {
            if (TSchCmpItem* f = c->FindItem(name, oType, L"")) return f;
        }
    }
    return nullptr;
}

TSchCmpItem* TSchCmpItem::FindAttribute(const std::wstring& name) const {
    for (const auto& c : items)
        if (c->IsAttribute() && EqualText(c->objName, name)) return c.get();
    return nullptr;
}

TSchCmpItem* TSchCmpItem::FindObj(const std::wstring& name) const {
    auto it = index_.find(UpperStr(name));
    return it == index_.end() ? nullptr : it->second;
}

TSchCmpItem* TSchCmpItem::Add(std::unique_ptr<TSchCmpItem> it, int nIdx, const std::wstring& fldName) {
    TSchCmpItem* into = this;
    if (!fldName.empty()) {
        into = nullptr;
        for (auto& c : items)
            if (c->IsFolder() && SameName(*this, c->objName, fldName, false)) {
                into = c.get();
                break;
            }
        if (!into) {
            auto f = CreateFolder(proj, fldName);
            // A new folder stays out of the comparison until a child that is compared is filed
            // under it; Add then clears the flag.
            f->FnoCompare = true;
            f->parent = this;
            items.push_back(std::move(f));
            into = items.back().get();
        }
    }
    it->parent = into;
    TSchCmpItem* added = it.get();
    into->items.push_back(std::move(it));
    if (into != this && !added->noCompare()) into->FnoCompare = false;
    if (nIdx != -1) {
        // Names are indexed on the object, not on the folder, so a child added straight to a
        // folder is still found by FindObj on the folder's parent.
        TSchCmpItem* owner = IsFolder() && parent ? parent : this;
        owner->index_[UpperStr(added->DisplayName(nIdx))] = added;
    }
    return added;
}

int TSchCmpItem::TotalCount() const {
    int n = 1;
    for (const auto& c : items) n += c->TotalCount();
    return n;
}

int32_t TSchCmpItem::SyncFlags() const {
    // A folder takes the flags of its first child; an empty one matches no type below and gets 0.
    if (IsFolder() && !items.empty()) return items.front()->SyncFlags();
    // The numbers are sums of TSyncFlag bits: 9 is sfChildrenApart + sfNoRecreate, and 11 adds
    // sfDropChildrenApart.
    static const struct {
        const wchar_t* type;
        int32_t flags;
    } kByType[] = {
        {L"Server", 9},
        {L"Database", 9},
        {L"Schema", 11},
        {L"Comment", 16},
        {L"Property", 16},
        {L"Permission", 16},
        {L"Configuration Parameter", 16},
        {L"Reference", 64},
        {L"Dependent", 64},
        {L"Column", 8},
        {L"Procedure", 32},
        {L"Function", 32},
        {L"DDL Trigger", 32},
        {L"View", 32},
        {L"DML Trigger", 32},
        {L"Package", 32},
        {L"Type", 32},
    };
    int32_t flags = 0;
    for (const auto& t : kByType)
        if (EqualText(objType, t.type)) flags = t.flags;
    if (const TSchCmpItem* cfg = FindAttribute(L"SyncConfig")) {
        // The target's setting wins over the source's. At most nine digits are accepted, so the
        // largest, 999999999, still fits int32_t and stol cannot throw. Other text keeps the
        // type's flags.
        const std::wstring v = TrimStr(cfg->value[1].empty() ? cfg->value[0] : cfg->value[1]);
        if (!v.empty() && v.find_first_not_of(L"0123456789") == std::wstring::npos && v.size() < 10)
            return static_cast<int32_t>(std::stol(v));
        return flags;
    }
    // An object of a schema or database is scripted apart from it; its own flags stay (a view
    // there is still made from its DDL).
    if (!IsFolder() && !IsAttribute() && parent && parent->parent &&
        (EqualText(parent->parent->objType, L"schema") || EqualText(parent->parent->objType, L"database")))
        return flags | sfPart;
    return flags;
}

std::wstring TSchCmpItem::GetFullName(TSourceIndex srcIdx, bool delim) const {
    std::vector<std::wstring> parts;
    TDbType db = dbPostgre;
    if (proj) {
        const TSchCmpSide& s = proj->objInfo[srcIdx];
        db = proj->SideKind(srcIdx);
        for (int lv = 1; lv <= proj->rootLevel && lv < 5; ++lv) {
            PCacheObject o = s.ad.pobj[lv];
            if (!o) continue;
            const std::wstring n = o->name();
            if (n.empty() || EqualText(n, L"noDb") || EqualText(n, L"noSchema")) continue;
            parts.push_back(n);
        }
    }
    // GetObjNames lists the innermost name first, hence the reverse iterators: column c of table t
    // comes as {c, t} and ends as t.c.
    std::vector<std::wstring> own = GetObjNames(srcIdx);
    parts.insert(parts.end(), own.rbegin(), own.rend());
    std::wstring out;
    for (const std::wstring& p : parts) {
        if (!out.empty()) out += L".";
        out += delim ? DelimName(p, db) : p;
    }
    return out;
}

bool TSchCmpItem::IsSystemNamed() const {
    const TSchCmpItem* a = FindAttribute(L"IsSystem");
    return a && a->value[0] == L"1";
}

std::wstring TSchCmpItem::AttrValue(const std::wstring& name, TSourceIndex srcIdx) const {
    const TSchCmpItem* a = FindAttribute(name);
    return a ? a->value[srcIdx] : std::wstring();
}

std::unique_ptr<TSchCmpItem> TSchCmpItem::Release(int index) {
    std::unique_ptr<TSchCmpItem> it = std::move(items[static_cast<std::size_t>(index)]);
    // Entries are removed by pointer, because the key may be the name of either side, and one left
    // behind would dangle once the caller frees the node.
    for (auto e = index_.begin(); e != index_.end();) e = e->second == it.get() ? index_.erase(e) : std::next(e);
    if (it) it->parent = nullptr;
    return it;
}

void TSchCmpItem::Compact() {
    std::erase_if(items, [](const std::unique_ptr<TSchCmpItem>& p) { return !p; });
}

void TSchCmpItem::Reindex(TSourceIndex srcIdx) {
    index_.clear();
    for (auto& c : items) {
        if (c->IsFolder()) {
            for (auto& g : c->items) index_[UpperStr(g->DisplayName(srcIdx))] = g.get();
        } else {
            index_[UpperStr(c->DisplayName(srcIdx))] = c.get();
        }
    }
}

// The leading "-" of the last entry makes TSchCmpObjTypes::AddLine add that type unchecked.
std::wstring SchCmpDefaultTypeList() {
    static const wchar_t* const kTypes[] = {
        L"Role",
        L"User",
        L"Table",
        L"View",
        L"Materialized View",
        L"Procedure",
        L"Function",
        L"Table Function",
        L"Synonym",
        L"Public Synonym",
        L"Sequence",
        L"Type",
        L"Package",
        L"DDL Trigger",
        L"Default",
        L"Check Constraint",
        L"DML Trigger",
        L"Primary Key",
        L"Unique Key",
        L"Foreign Key",
        L"Index",
        L"-Statistic",
    };
    std::wstring out;
    for (const wchar_t* t : kTypes) out += (out.empty() ? L"" : L"\r\n") + std::wstring(t);
    return out;
}

// Kinds up to otTrigger reach the compare type table by a fixed offset of 43, so both orders must
// stay in step. A later kind, or an extended object without raw data, gives an empty name.
std::wstring CacheObjTypeName(TCacheObject& object) {
    const TObjType t = object.OType();
    if (t == otExObject) return object.raw ? Str16(object.raw->obj_type, 32) : std::wstring();
    if (t > otTrigger) return {};
    return SchCmpTypeName(static_cast<int>(t) + 43);
}

} // namespace qv
