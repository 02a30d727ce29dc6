/*
 * Takes the decisions behind the pages of the schema compare form: which types and attributes to
 * compare, which rules and buttons to offer, how result rows look and what the report says. Fill
 * parses the rules' type lines into a tree, Toggle and its relatives change the check states, and
 * BuildIgnoreList turns the tree into the ignore list and the attribute dependencies.
 * ToggleSyncAction takes dependencies of that form and keeps the trgAction marks of a result tree
 * consistent. ReportRows flattens the compared tree into the rows that ReportFooter counts and
 * ReportTable stores.
 */
#include "compare/schema/SchCmpWizard.h"

#include <cstring>

#include "db/TableData.h"

#include "compare/schema/SchemaCompare.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/prefs/ToolPrefs.h"

#include <algorithm>
#include <set>

namespace qv {

// ---- the object-type tree ----

std::wstring TObjTypeNode::Name() const {
    // An attribute's entry may be a comma list such as "Type,Length"; the part before the first
    // comma is its name.
    const std::size_t comma = entry.find(L',');
    return TrimStr(comma == std::wstring::npos ? entry : entry.substr(0, comma));
}

// The associations from the rule lines are asked first, so an image type given there wins over the
// type table. Of several entries for one name the first counts.
int TSchCmpObjTypes::ImageIndexOf(const std::wstring& type) const {
    for (const auto& [name, image] : imgAssoc)
        if (EqualText(name, type)) return image;
    return SchCmpTypeIndex(type) + 15;
}

void TSchCmpObjTypes::ForEach(const std::function<void(TObjTypeNode*)>& f) const {
    std::function<void(TObjTypeNode*)> walk = [&](TObjTypeNode* n) {
        f(n);
        for (auto& k : n->kids) walk(k.get());
    };
    for (auto& r : roots) walk(r.get());
}

// Compares entry and not text, because Fill turns the texts of the top-level types into plurals.
TObjTypeNode* TSchCmpObjTypes::FindType(const std::wstring& name) const {
    TObjTypeNode* found = nullptr;
    ForEach([&](TObjTypeNode* n) {
        if (!found && !n->attribute && EqualText(n->entry, name)) found = n;
    });
    return found;
}

// Climbs to the root and puts each text in front, so a sub-type Index below Tables gives
// "Tables.Index".
std::wstring TSchCmpObjTypes::PathOf(const TObjTypeNode* node) {
    std::wstring p;
    for (const TObjTypeNode* n = node; n; n = n->parent) p = n->text + (p.empty() ? L"" : L".") + p;
    return p;
}

// Parses one rule line; current carries the type that the following indented lines belong to. For
// "-Index,Key|Table" the mark makes new nodes unchecked, Table supplies the image of Index, and
// Key becomes a sub-type of Index. A name already in the tree keeps its node and state, so the
// first line that mentions a type decides its check mark.
void TSchCmpObjTypes::AddLine(const std::wstring& rawLine, TObjTypeNode*& current) {
    if (TrimStr(rawLine).empty()) return;
    // Indentation is the only sign of an attribute, so it is read from the raw line before
    // trimming removes it.
    const bool attribute = rawLine[0] == L'\t' || rawLine[0] == L' ';
    std::wstring line = TrimStr(rawLine);
    if (attribute && !current) return;
    // Cleared at once, so that after a line holding nothing but a mark the indented lines are
    // dropped instead of joining the previous type.
    if (!attribute) current = nullptr;
    wchar_t mark = 0;
    if (line[0] == L'-' || line[0] == L'^') {
        mark = line[0];
        line = TrimStr(line.substr(1));
    }
    if (line.empty()) return;
    std::wstring imageType;
    if (!attribute) {
        // The image type is cut off before the commas are looked at; otherwise it would become
        // part of the last sub-type's name.
        if (const std::size_t bar = line.find(L'|'); bar != std::wstring::npos) {
            imageType = TrimStr(line.substr(bar + 1));
            line = TrimStr(line.substr(0, bar));
        }
    }
    const std::size_t comma = line.find(L',');
    const std::wstring name = TrimStr(comma == std::wstring::npos ? line : line.substr(0, comma));
    // Registered before the node is made, because addNode asks ImageIndexOf for the image.
    if (!imageType.empty()) imgAssoc.push_back({name, ImageIndexOf(imageType)});
    const TObjTypeState state = mark == L'^' ? otsExcluded : mark == L'-' ? otsUnchecked : otsChecked;
    auto addNode = [&](TObjTypeNode* parent, const std::wstring& text, const std::wstring& entry, bool attr) {
        auto n = std::make_unique<TObjTypeNode>();
        n->text = text;
        n->entry = entry;
        n->attribute = attr;
        n->image = attr ? 16 : ImageIndexOf(text);
        n->state = state;
        n->parent = parent;
        auto& list = parent ? parent->kids : roots;
        list.push_back(std::move(n));
        return list.back().get();
    };
    TObjTypeNode* node = nullptr;
    if (attribute) {
        for (auto& k : current->kids)
            if (k->attribute && EqualText(k->text, name)) node = k.get();
        // The node keeps the whole line as its entry, since BuildIgnoreList needs the names after
        // the first comma as dependents.
        if (!node) addNode(current, name, line, true);
        return;
    }
    // This also finds a sub-type made by an earlier line, so its own line adds attributes to it in
    // place instead of creating a second root.
    node = FindType(name);
    if (!node)
        node = addNode(current, name, name, false);
    else if (!imageType.empty())
        node->image = ImageIndexOf(name);
    current = node;
    // Sub-types named after the type, with the line's mark.
    std::size_t start = comma == std::wstring::npos ? line.size() : comma + 1;
    while (start < line.size()) {
        std::size_t next = line.find(L',', start);
        if (next == std::wstring::npos) next = line.size();
        const std::wstring sub = TrimStr(line.substr(start, next - start));
        // A type that already exists somewhere in the tree stays where it is.
        if (!sub.empty() && !FindType(sub)) addNode(current, sub, sub, false);
        start = next + 1;
    }
}

// Rebuilds the tree but carries over what was unchecked before, matched by upper-case path. The
// lines of source and target merge into one tree, and the default list is used only when neither
// yields a type.
void TSchCmpObjTypes::Fill(const std::wstring& srcTypes, const std::wstring& trgTypes, bool useDefault) {
    std::set<std::wstring> unchecked;
    ForEach([&](TObjTypeNode* n) {
        if (n->state == otsUnchecked) unchecked.insert(UpperStr(PathOf(n)));
    });
    roots.clear();
    imgAssoc.clear();
    auto addText = [&](const std::wstring& text) {
        // Each text starts without a current type, so indented lines at the top of the target's
        // rules cannot attach to the source's last type.
        TObjTypeNode* current = nullptr;
        std::size_t pos = 0;
        while (pos <= text.size()) {
            std::size_t end = text.find_first_of(L"\r\n", pos);
            if (end == std::wstring::npos) end = text.size();
            AddLine(text.substr(pos, end - pos), current);
            pos = end + 1;
            if (end < text.size() && text[end] == L'\r' && pos < text.size() && text[pos] == L'\n') ++pos;
        }
    };
    addText(srcTypes);
    addText(trgTypes);
    if (roots.empty() && useDefault) addText(SchCmpDefaultTypeList());
    // Has to come before the states are restored, because the saved paths already contain the
    // plural texts. The entries stay singular for FindType and the ignore list.
    for (auto& r : roots)
        if (r->image != 15 && r->image != 16) r->text = PluralOf(r->text);
    ForEach([&](TObjTypeNode* n) {
        if (unchecked.count(UpperStr(PathOf(n)))) n->state = otsUnchecked;
    });
}

// An excluded node cannot be toggled, and an attribute changes alone. Checking a type also checks
// its ancestors, since a sub-type counts only with its parents on; unchecking leaves the ancestors
// as they are. Sub-types follow the new state, but the walk stops at excluded ones and passes over
// attributes.
void TSchCmpObjTypes::Toggle(TObjTypeNode* node) {
    if (!node || node->state == otsExcluded) return;
    const TObjTypeState s = node->state == otsChecked ? otsUnchecked : otsChecked;
    node->state = s;
    if (node->attribute) return;
    if (s == otsChecked)
        for (TObjTypeNode* a = node->parent; a; a = a->parent)
            if (a->state != otsExcluded) a->state = otsChecked;
    std::function<void(TObjTypeNode*)> down = [&](TObjTypeNode* n) {
        for (auto& k : n->kids) {
            if (k->attribute || k->state == otsExcluded) continue;
            k->state = s;
            down(k.get());
        }
    };
    down(node);
}

// Attributes keep their state here; SetAttributes changes those of a single type.
void TSchCmpObjTypes::SetAllTypes(bool checked) {
    ForEach([&](TObjTypeNode* n) {
        if (!n->attribute) n->state = checked ? otsChecked : otsUnchecked;
    });
}

void TSchCmpObjTypes::SetAttributes(TObjTypeNode* node, bool checked) {
    if (!node) return;
    for (auto& k : node->kids)
        if (k->attribute) k->state = checked ? otsChecked : otsUnchecked;
}

void TSchCmpObjTypes::BuildIgnoreList(
    std::vector<TSchCmpIgnore>& ignore,
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& depAttribs) const {
    ignore.clear();
    depAttribs.clear();
    ForEach([&](TObjTypeNode* n) {
        if (n->attribute) return;
        const std::wstring type = n->entry;
        // An empty attribute list stands for the whole type, which is why a checked type without
        // ignored attributes gets no entry further down. ForEach still visits the sub-types on
        // their own.
        if (n->state != otsChecked) {
            ignore.push_back({type, {}});
            return;
        }
        std::vector<std::wstring> ignored;
        for (auto& k : n->kids) {
            if (!k->attribute) continue;
            std::vector<std::wstring> parts;
            std::size_t start = 0;
            while (start <= k->entry.size()) {
                std::size_t c = k->entry.find(L',', start);
                if (c == std::wstring::npos) c = k->entry.size();
                const std::wstring p = TrimStr(k->entry.substr(start, c - start));
                if (!p.empty()) parts.push_back(p);
                start = c + 1;
            }
            if (parts.empty()) continue;
            const bool off = k->state != otsChecked;
            if (off) ignored.push_back(parts[0]);
            // For the entry "Type,Length,Scale" under Column this stores "Column.Type" with
            // {Length, Scale}, whether or not the attribute is checked. When it is off, all three
            // names are ignored together.
            if (parts.size() > 1) {
                depAttribs.push_back({type + L"." + parts[0], {parts.begin() + 1, parts.end()}});
                if (off) ignored.insert(ignored.end(), parts.begin() + 1, parts.end());
            }
        }
        if (!ignored.empty()) ignore.push_back({type, ignored});
    });
}

// Excluded types are left out, only unchecked ones are named. An attribute is shown with its type,
// as in "Column(Type)".
std::wstring TSchCmpObjTypes::NotCompared() const {
    std::wstring out;
    ForEach([&](TObjTypeNode* n) {
        if (n->state != otsUnchecked) return;
        const std::wstring t = n->attribute && n->parent ? n->parent->entry + L"(" + n->Name() + L")" : n->entry;
        out += (out.empty() ? L"" : L", ") + t;
    });
    return out;
}

// ---- the check lists ----

const TSchCmpOption kSchCmpSyncOptions[2] = {
    {L"Auto-fix target db and schema names", 1, true},
    {L"Do not rename indexes and constraints", 2, false},
};
const TSchCmpOption kSchCmpIgnoreOptions[7] = {
    {L"System Objects", 4, true},      {L"Names (Constraints, Indexes)", 8, true},
    {L"Character case", 16, true},     {L"White spaces (DDL)", 32, false},
    {L"Comments (DDL)", 64, false},    {L"Newline format (DDL)", 128, true},
    {L"Delimiters (DDL)", 256, false},
};

// The arrays are matched to the option tables by position, so reordering a table changes what a
// caller's check box means. With only sync[0] and ignore[0] set the result is 1 | 4 = 5.
int32_t SchCmpOptionFlags(const bool sync[2], const bool ignore[7]) {
    int32_t f = 0;
    for (int i = 0; i < 2; ++i)
        if (sync[i]) f |= kSchCmpSyncOptions[i].bit;
    for (int i = 0; i < 7; ++i)
        if (ignore[i]) f |= kSchCmpIgnoreOptions[i].bit;
    return f;
}

// ---- rules ----

TRuleChoice RuleChoices(const std::vector<TSchemaComparePref*>& all, TDbType kind, const std::wstring& taskName,
                        int remembered) {
    TRuleChoice c;
    // Redshift and Greenplum are also offered the rule sets written for PostgreSQL.
    const bool pgKin = kind == dbRedshift || kind == dbGreenplum;
    for (TSchemaComparePref* r : all)
        if (r->enabled && r->IsForTask(taskName) && (r->dbType == kind || (pgKin && r->dbType == dbPostgre)))
            c.sets.push_back(r);
    const int offset = taskName.empty() ? 1 : 0; // "None" comes first, except in Jobs mode
    const int count = static_cast<int>(c.sets.size()) + offset;
    // remembered counts from one, with 0 for nothing remembered: 3 selects index 2. The list may
    // have become shorter since, so an index past its end falls back to 0 below.
    if (remembered > 0) {
        c.selected = remembered - 1;
    } else {
        // Prefers the first set made for exactly this kind, even when PostgreSQL sets stand before
        // it. Failing that it takes the first set in the list, and index 0 when there are no sets.
        c.selected = -1;
        for (std::size_t i = 0; i < c.sets.size() && c.selected < 0; ++i)
            if (c.sets[i]->dbType == kind) c.selected = static_cast<int>(i) + offset;
        if (c.selected < 0) c.selected = c.sets.empty() ? 0 : offset;
    }
    if (c.selected >= count) c.selected = 0;
    return c;
}

std::wstring SideNameLabel(const std::vector<std::wstring>& levels, const std::wstring& connCaption) {
    std::wstring names;
    // The placeholder names noDb and noSchema stand for a missing level and are not shown.
    for (const std::wstring& n : levels)
        if (!n.empty() && !EqualText(n, L"noDb") && !EqualText(n, L"noSchema"))
            names += (names.empty() ? L"" : L".") + n;
    if (!connCaption.empty()) names += L" on " + connCaption;
    return names;
}

// ---- buttons ----

TSchCmpButtons SchCmpButtons(const TSchCmpButtonFacts& f) {
    TSchCmpButtons b;
    b.back = f.page >= 1 && f.page <= 3;
    // Outside Jobs mode item 0 is the "None" entry of RuleChoices, so Next needs item 1 or higher
    // on both sides.
    const int firstRule = f.jobs ? 0 : 1;
    switch (f.page) {
        case 0:
            b.next = f.bothChecked && f.srcRuleItem >= firstRule && f.trgRuleItem >= firstRule;
            break;
        case 1:
            b.next = !f.comparing && f.targetRules && f.rootAction > 0;
            break;
        case 2:
            b.next = !f.executed;
            break;
        case 3:
            b.next = f.rootAction > 0;
            break;
        default:
            break;
    }
    b.report = f.page == 1 && !f.comparing && f.targetRules;
    if (f.page == 1 || f.page == 3) {
        // Load errors come first, so that a comparison with failed queries does not claim that
        // there are no differences.
        if (!f.loadErrors.empty()) {
            b.message = L"Failed queries: " + f.loadErrors;
            b.error = true;
        } else if (f.diffCount == 0 && !f.comparing) {
            b.message = L"No differences have been found";
        }
    }
    return b;
}

// ---- the result trees ----

bool IsPlaceholder(const TSchCmpItem& item, TSourceIndex side) { return !item.HasSrc(side); }

std::wstring ResultNameText(const TSchCmpItem& item, TSourceIndex side) {
    return item.HasSrc(side) ? item.DisplayName(side) : std::wstring();
}

namespace {
std::wstring Cut200(const std::wstring& v) { return v.size() > 200 ? v.substr(0, 200) + L"..." : v; }
} // namespace

// Shows the item's own value and lists the visible attributes only when that is empty. The limit
// of 200 characters applies to each value, not to the joined text, which can be longer.
std::wstring ResultAttributesText(const TSchCmpItem& item, TSourceIndex side) {
    if (!item.HasSrc(side)) return {};
    std::wstring text = Cut200(item.ValueText(side));
    if (text.empty()) {
        for (const auto& c : item.items) {
            if (!c->IsAttribute() || c->hidden) continue;
            text += (text.empty() ? L"" : L"; ") + c->objName + L": " + Cut200(c->value[side]);
        }
    }
    return CompactedBlanks(text);
}

std::wstring ResultActionText(const TSchCmpItem& item) {
    if (item.noCompare()) return {};
    switch (item.state) {
        case coNewInSource:
            return L"Create";
        case coNewInTarget:
            return L"Drop";
        case coDifferent:
            return L"Update";
        default:
            return {};
    }
}

// The trgAction values 0, 1 and 2 select images 1, 2 and 3; -1 means that the row has no image.
int ResultActionImage(const TSchCmpItem& item) {
    if (item.state == coUnknown || item.state == coEqual || item.noCompare()) return -1;
    return item.trgAction + 1;
}

TResultStyle ResultStyle(const TSchCmpItem& item, int column) {
    TResultStyle s;
    // A one-sided attribute is greyed only when its object is equal or different. Below a created
    // or dropped object it falls through to the colour of its own state.
    const bool oneSidedAttr = item.IsAttribute() && (item.state == coNewInSource || item.state == coNewInTarget) &&
                              item.parent && (item.parent->state == coEqual || item.parent->state == coDifferent);
    if (item.FnoCompare || oneSidedAttr) {
        s.color = 0x808080; // the colour of "Identical objects"
        s.italic = true;
        return s;
    }
    switch (item.state) {
        case coNewInSource:
            s.color = 0x008000;
            break;
        case coNewInTarget:
            // Only column 2 is red, as the colours are stored in blue-green-red order; the other
            // columns of a dropped item are grey.
            s.color = column == 2 ? 0x0000FF : 0x808080;
            break;
        case coDifferent:
            s.color = 0xFF953D; // RGB (61, 149, 255)
            break;
        case coDifferentChildren:
            s.color = 0x800000; // navy
            break;
        default:
            s.color = 0xFFFFFFFF;
            break;
    }
    return s;
}

// At level 3 the root is itself the compared object and becomes the single row; otherwise its
// visible children are the top rows.
std::vector<TSchCmpItem*> ResultTopItems(TSchCmpItem* root, int rootLevel) {
    std::vector<TSchCmpItem*> out;
    if (!root) return out;
    if (rootLevel == 3) {
        out.push_back(root);
        return out;
    }
    for (auto& c : root->items)
        if (!c->hidden) out.push_back(c.get());
    return out;
}

// Flips the mark of an item and brings the rest of the tree in line: first everything below it,
// then its ancestors, then the attributes that depend on it. Equal items have nothing to
// synchronise and are skipped.
void ToggleSyncAction(TSchCmpItem* item,
                      const std::vector<std::pair<std::wstring, std::vector<std::wstring>>>& depAttribs) {
    if (!item || item->state == coEqual) return;
    // A partly selected item (2) becomes fully selected, as does an unselected one; only 1 turns
    // to 0.
    const int v = item->trgAction == 1 ? 0 : 1;
    item->trgAction = v;
    std::function<void(TSchCmpItem*)> down = [&](TSchCmpItem* n) {
        for (auto& c : n->items) {
            if (c->state == coEqual) continue;
            c->trgAction = v;
            down(c.get());
        }
    };
    down(item);
    int value = v;
    // A parent takes the common mark of its children that are not equal, or 2 when they differ.
    // With one child at 1 and another at 0 the parent gets 2, and from there each higher ancestor
    // gets 2 as well.
    for (TSchCmpItem* p = item->parent; p; p = p->parent) {
        int pv = value;
        for (auto& c : p->items)
            if (c->state != coEqual && c->trgAction != value) pv = 2;
        p->trgAction = pv;
        value = pv;
    }
    // The keys have the form BuildIgnoreList writes, such as "Column.Type", so toggling Type gives
    // the same mark to its dependents under the same object.
    if (item->IsAttribute() && item->parent) {
        for (const auto& [key, deps] : depAttribs) {
            if (!EqualText(key, item->parent->objType + L"." + item->objName)) continue;
            for (const std::wstring& d : deps)
                if (TSchCmpItem* a = item->parent->FindItem(d, L"Attribute", L"")) a->trgAction = v;
        }
    }
}

// Unlike ToggleSyncAction, this marks equal items too, and needs no upward pass because the whole
// tree gets one value.
void SetSyncActionAll(TSchCmpItem* root, int value) {
    if (!root) return;
    root->trgAction = value;
    for (auto& c : root->items) SetSyncActionAll(c.get(), value);
}

// Counts direct children only; one whose state is coDifferentChildren appears in none of the
// numbers.
std::wstring ChildCountsText(const TSchCmpItem& item) {
    int added = 0, dropped = 0, updated = 0;
    for (const auto& c : item.items) {
        if (c->state == coNewInSource) ++added;
        if (c->state == coNewInTarget) ++dropped;
        if (c->state == coDifferent) ++updated;
    }
    std::wstring out;
    auto part = [&](int n, const wchar_t* noun) {
        if (n) out += (out.empty() ? L"" : L", ") + CountNoun(n, noun);
    };
    part(added, L"new item");
    part(dropped, L"dropped item");
    part(updated, L"updated item");
    return out;
}

// ---- the DDL of both sides ----

void DiffLines(const std::wstring& a, const std::wstring& b, std::vector<int>& onlyA, std::vector<int>& onlyB) {
    // Drops the carriage return, so texts that differ only in CR LF against LF compare equal. An
    // empty text yields one empty line, not none.
    auto split = [](const std::wstring& t) {
        std::vector<std::wstring> lines;
        std::size_t pos = 0;
        while (pos <= t.size()) {
            std::size_t e = t.find(L'\n', pos);
            if (e == std::wstring::npos) e = t.size();
            std::wstring l = t.substr(pos, e - pos);
            if (!l.empty() && l.back() == L'\r') l.pop_back();
            lines.push_back(l);
            pos = e + 1;
        }
        return lines;
    };
    const std::vector<std::wstring> x = split(a), y = split(b);
    onlyA.clear();
    onlyB.clear();
    const std::size_t n = x.size(), m = y.size();
    // A longest common subsequence of lines; DDL texts are short enough for the table.
    if (n * m > 4000000) {
        // Too large for the table, for example 2001 by 2000 lines, so lines are compared by
        // position. One inserted line can then mark nearly everything after it as different.
        for (std::size_t i = 0; i < std::max(n, m); ++i)
            if (i >= n || i >= m || x[i] != y[i]) {
                if (i < n) onlyA.push_back(static_cast<int>(i));
                if (i < m) onlyB.push_back(static_cast<int>(i));
            }
        return;
    }
    // l[i][j] is the length of the longest common subsequence of x from i on and y from j on.
    // Filling runs from the end, because a cell needs its neighbours below and to the right; the
    // extra row and column of zeros end the recursion.
    std::vector<std::vector<uint32_t>> l(n + 1, std::vector<uint32_t>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            l[i][j] = x[i] == y[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (x[i] == y[j]) {
            ++i;
            ++j;
        } else if (l[i + 1][j] >= l[i][j + 1]) {
            onlyA.push_back(static_cast<int>(i++));
        } else {
            onlyB.push_back(static_cast<int>(j++));
        }
    }
    for (; i < n; ++i) onlyA.push_back(static_cast<int>(i));
    for (; j < m; ++j) onlyB.push_back(static_cast<int>(j));
}

// ---- the report ----

std::wstring ReportStateText(TCmpObjState s) {
    // ReportFooter recognises rows by these exact words, so a changed text has to be changed there
    // too.
    switch (s) {
        case coNewInSource:
            return L"New";
        case coNewInTarget:
            return L"Not Found";
        case coDifferent:
            return L"Modified";
        case coDifferentChildren:
            return L"Children Modified";
        default:
            return {};
    }
}

std::vector<TSchCmpReportRow> ReportRows(const TSchemaCompare& cmp) {
    std::vector<TSchCmpReportRow> rows;
    // Supplies the database and schema names above the compared root, taken from the target side.
    // It is empty for levels below the root level and for the placeholder names.
    auto ctx = [&](int level) {
        if (cmp.rootLevel < level) return std::wstring();
        const PCacheObject o = cmp.objInfo[1].ad.pobj[level];
        const std::wstring n = o ? o->name() : std::wstring();
        return EqualText(n, L"noDB") || EqualText(n, L"noSchema") ? std::wstring() : n;
    };
    std::wstring db = ctx(1), schema = ctx(2);
    std::function<void(const TSchCmpItem*)> walk = [&](const TSchCmpItem* n) {
        for (const auto& c : n->items) {
            // Only an item new in the source takes its name from there; the others exist in the
            // target.
            const std::wstring name = c->DisplayName(c->state == coNewInSource ? 0 : 1);
            if (EqualText(c->objType, L"Database")) {
                // The walk keeps the current database and schema in shared variables, so they are
                // put back before the next sibling is visited.
                const std::wstring keepDb = db, keepSchema = schema;
                db = name;
                schema.clear();
                walk(c.get());
                db = keepDb;
                schema = keepSchema;
            } else if (EqualText(c->objType, L"Schema")) {
                const std::wstring keep = schema;
                schema = name;
                walk(c.get());
                schema = keep;
            } else if (c->IsDBObject()) {
                // Relies on the enum order, in which coUnknown and coEqual come before the states
                // that mean a difference. An object is not entered, so changes to its parts show
                // only through its own state.
                if (c->state > coEqual) rows.push_back({db, schema, name, c->objType, ReportStateText(c->state)});
            } else {
                walk(c.get());
            }
        }
    };
    if (cmp.CmpRoot()) walk(cmp.CmpRoot());
    return rows;
}

// Rows with "Children Modified" are in none of the three counts, so a report with only such rows
// has an empty footer.
std::wstring ReportFooter(const std::vector<TSchCmpReportRow>& rows) {
    int added = 0, missing = 0, modified = 0;
    for (const TSchCmpReportRow& r : rows) {
        if (r.state == L"New") ++added;
        if (r.state == L"Not Found") ++missing;
        if (r.state == L"Modified") ++modified;
    }
    std::wstring out;
    auto part = [&](int n, const wchar_t* what) {
        if (n) out += (out.empty() ? L"" : L"; ") + CountNoun(n, L"object") + what;
    };
    part(added, L" new in source database");
    part(missing, L" new in target database");
    part(modified, L" modified in target database");
    return out.empty() ? out : L"Total: " + out + L".";
}

std::unique_ptr<TTableData> ReportTable(TDBManager* dbm, const std::vector<TSchCmpReportRow>& rows) {
    auto td = std::make_unique<TTableData>(dbm);
    static const struct {
        const wchar_t* name;
        int len;
        bool key;
    } cols[5] = {{L"Database", 128, true},
                 {L"Schema", 128, true},
                 {L"Object", 128, true},
                 {L"Type", 10, false},
                 {L"State", 10, false}};
    for (const auto& c : cols) {
        TDescRec d;
        d.colName = c.name;
        d.typeName = L"VARCHAR(" + std::to_wstring(c.len) + L")";
        d.colSize = d.colLen = c.len;
        d.rawStorage = rsWCHAR;
        // The three columns that identify the object are key columns and do not accept null.
        d.isNull = !c.key;
        td->cols.push_back(d);
    }
    for (const TSchCmpReportRow& r : rows) {
        // The number is read before NewRaw adds the row's storage and is copied into its first
        // four bytes, so each row carries its own number.
        const int32_t rawId = td->RawsCnt();
        TRawData& raw = td->NewRaw(4);
        std::memcpy(raw.data(), &rawId, 4);
        // All five cells are first appended as empty, with length -1, so that SetCell finds a
        // place for each column when it fills in the texts.
        for (int i = 0; i < 5; ++i) RawAppendCell(raw, nullptr, -1);
        td->rows.push_back(rawId);
        const int row = int(td->rows.size()) - 1;
        const std::wstring* cells[5] = {&r.database, &r.schema, &r.object, &r.type, &r.state};
        for (int i = 0; i < 5; ++i) td->SetCell(i, row, TVariant(*cells[i]), &raw);
    }
    return td;
}

// The three optional lines of the second header are left out when there is nothing to list,
// instead of showing an empty label.
TSchCmpReportTexts ReportTexts(const TSchCmpReportFacts& f, const std::vector<TSchCmpReportRow>& rows) {
    TSchCmpReportTexts t;
    t.title = L"Schema Comparison Report";
    t.header1 = L"Generated on " + f.generatedAt + L" by Fenwarden Quorvane\r\n" + f.srcTree + L"\r\n" + f.trgTree;
    t.header2 =
        L"Options\r\nSource compare rules: " + f.srcRules + L"\r\nTarget compare rules: " + f.trgRules + L"\r\n";
    auto join = [](const std::vector<std::wstring>& v, const wchar_t* sep) {
        std::wstring out;
        for (const std::wstring& s : v) out += (out.empty() ? L"" : sep) + s;
        return out;
    };
    if (!f.ignored.empty()) t.header2 += L"Ignored: " + join(f.ignored, L",") + L"\r\n";
    if (!f.synchronized.empty()) t.header2 += L"Synchronize: " + join(f.synchronized, L",") + L"\r\n";
    if (!f.notCompared.empty()) t.header2 += L"Not compared: " + f.notCompared + L"\r\n";
    t.footer = ReportFooter(rows);
    return t;
}

// ---- the script ----

std::wstring SyncScriptFileName(const std::wstring& connCaption, const std::vector<std::wstring>& levelNames) {
    // Empty level names are skipped so that no doubled "_" appears in the file name.
    std::wstring text = connCaption;
    for (const std::wstring& n : levelNames)
        if (!n.empty()) text += L"_" + n;
    return MakeStampedFileName(L"sql", text);
}

std::vector<TSubstField> SubstitutionFields(const std::wstring& script) {
    std::vector<TSubstField> out;
    std::size_t pos = 0;
    while ((pos = script.find(L"/*{", pos)) != std::wstring::npos) {
        const std::size_t end = script.find(L"}*/", pos + 3);
        // An opening mark without its end stops the search, since no later field could be closed
        // either.
        if (end == std::wstring::npos) break;
        std::wstring name = TrimStr(script.substr(pos + 3, end - pos - 3));
        if (name.empty()) name = L"Unnamed";
        out.push_back({name, pos, end + 3 - pos});
        pos = end + 3;
    }
    return out;
}

} // namespace qv
