/*
 * Holds one execution plan as a tree of TepNode and turns it into what a grid shows: column
 * layout, cell texts, hints, highlighting and context menu. LoadPlan fills the tree from a
 * server's answer and LoadExplan from a saved file; both then refresh the highlight flags and the
 * decimals, which CellText relies on. SaveText writes those cell texts as XML attributes, so a
 * reloaded plan has only the precision that was shown. Column numbers 0 to 9 mean the same
 * everywhere here, from PlanColumns to the file's attributes. The highlighted column is one value
 * shared by all views.
 */
#include "exec/plan/PlanView.h"

#include <charconv>
#include <cmath>
#include <functional>

#include <pugixml.hpp>

#include "db/TableData.h"
#include "exec/plan/PlanRows.h"
#include "foundation/MySysUtils.h"
#include "foundation/NumberText.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// 0 means no highlight. The nodes carry the result in hiliFlags, so a change shows in a view only
// after its UpdateHili has run again.
int hiliColumn = 0; // window thread only, like every plan view

bool In(TDbType t, std::initializer_list<TDbType> kinds) {
    for (TDbType k : kinds)
        if (k == t) return true;
    return false;
}
bool IsPgLike(TDbType t) { return In(t, {dbPostgre, dbRedshift, dbGreenplum}); }

// "%.0n": no decimals, rounded, a "," between thousands.
std::wstring Thousands(double v) { return ThousandsText(v); }

// The number behind a cell, by PlanColumns index. Text columns give 0, so callers need to pass 2
// to 7 for a meaningful value.
double ColumnValue(const TepNode& n, int col) {
    switch (col) {
        case 2:
            return n.costPercent;
        case 3:
            return n.cost;
        case 4:
            return n.EstimateIO;
        case 5:
            return n.EstimateCPU;
        case 6:
            return n.AvgRowSize;
        case 7:
            return n.EstimateRows;
        default:
            return 0;
    }
}

// Decimals a value needs, written with at most maxDigits: the digits after the point less the
// trailing zeros.
int NeededDecimals(double v, int maxDigits) {
    const std::wstring s = FloatToFixed(v, maxDigits);
    const size_t dot = s.find(L'.');
    if (dot == std::wstring::npos) return 0;
    size_t end = s.size();
    while (end > dot + 1 && s[end - 1] == L'0') --end;
    return int(end - dot - 1);
}

// Visits parents before their children but leaves out n itself, so the root passed by
// UpdateDecimals never counts.
void Walk(const TepNode& n, const std::function<void(const TepNode&)>& f) {
    for (const auto& k : n.items) {
        f(*k);
        Walk(*k, f);
    }
}

} // namespace

// Hidden columns keep their place and caption: the index is the column's identity, and SaveText
// writes hidden ones too. The captions also become attribute names in saved files through
// ExplanAttrName, so rewording one makes older files read as empty in that column.
std::array<TPlanColumn, kPlanColumns> PlanColumns(TDbType t) {
    const bool my = t == dbMySql, pg = IsPgLike(t), nz = t == dbNetezza;
    std::array<TPlanColumn, kPlanColumns> c;
    c[0] = {L"Operation", 300, false, true};
    c[1] = {nz ? L"Details" : L"Logical", 130, false, !(t == dbDB2 || pg)};
    c[2] = {L"Cost %", 70, true, true};
    c[3] = {L"Total Cost", 70, true, !my};
    c[4] = {L"I/O Cost", 70, true, !(my || t == dbSybASA || pg || nz)};
    if (t == dbOracle)
        c[5] = {L"Per CPU Cost", 80, true, true};
    else if (t == dbSybASE)
        c[5] = {L"Log. I/O Cost", 80, true, true};
    else
        c[5] = {L"CPU Cost", 70, true, !(my || pg || nz)};
    c[6] = {L"Row Size", 70, true, !In(t, {dbOracle, dbMySql, dbDB2, dbSybASA})};
    c[7] = {L"Est. Rows", 70, true, true};
    c[8] = {L"Object", my ? 150 : 250, false, !nz};
    c[9] = {my ? L"Reference" : L"Columns", 150, false, !(t == dbDB2 || nz)};
    if (t == dbSqlite) // SQLite estimates nothing: its plan is operators, details and objects
        for (int k : {2, 3, 4, 5, 6, 7, 9}) c[size_t(k)].visible = false;
    return c;
}

// Drops all but ASCII letters, digits and underscores, which makes a caption usable as an XML
// attribute name: "I/O Cost" becomes "IOCost" and "Cost %" becomes "Cost". The captions of one
// database kind must stay distinct after this.
std::wstring ExplanAttrName(const std::wstring& caption) {
    std::wstring out;
    for (wchar_t ch : caption)
        if ((ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z') || ch == L'_')
            out += ch;
    return out;
}

int PlanHiliColumn() { return hiliColumn; }

// Choosing the current column again switches the highlight off. Columns 1, 8 and 9 are accepted as
// well, but UpdateHili marks nothing for them. Recompute has to follow for a loaded plan to
// change.
bool TogglePlanHiliColumn(int col) {
    if (col < 1 || col > 9) return false;
    hiliColumn = hiliColumn == col ? 0 : col;
    return true;
}

std::vector<TPlanMenuItem> PlanMenuItems(TDbType t) {
    std::vector<TPlanMenuItem> m;
    TPlanMenuItem hili{L"Highlight Costliest", 0, {}};
    const auto cols = PlanColumns(t);
    // An item's tag is its column number. MySQL, for example, shows only Cost % and Est. Rows of
    // these, so it gets tags 2 and 7.
    for (int c = 2; c <= 7; ++c)
        if (cols[size_t(c)].visible) hili.items.push_back({cols[size_t(c)].caption, c, {}});
    if (!hili.items.empty()) { // SQLite's plans have no figures to highlight
        m.push_back(std::move(hili));
        m.push_back({L"-", 0, {}});
    }
    m.push_back({L"Expand All", pmExpandAll, {}});
    m.push_back({L"Collapse All", pmCollapseAll, {}});
    m.push_back({L"-", 0, {}});
    // Tags 11 to 14; the level is the tag less 10.
    for (int l = 1; l <= 4; ++l) m.push_back({L"Level " + std::to_wstring(l), 10 + l, {}});
    if (In(t, {dbSqlServer, dbSybASE, dbSybASA})) {
        m.push_back({L"-", 0, {}});
        m.push_back({L"Show XML", pmShowXml, {}});
    } else if (In(t, {dbOracle, dbMySql, dbDB2, dbSqlite, dbPostgre, dbRedshift, dbGreenplum})) {
        m.push_back({L"-", 0, {}});
        m.push_back({L"Show Text", pmShowText, {}});
    }
    return m;
}

TPlanViewData::TPlanViewData(TDbType dbType)
    : dbType_(dbType), data_(std::make_unique<TepNode>()), columns_(PlanColumns(dbType)) {
    data_->kind = nkRoot;
}

void TPlanViewData::LoadPlan(const std::wstring& txt, TTableData* td) {
    data_->Load(dbType_, txt, td);
    UpdateHili();
    // The text kept for the text pane and for saving: the whole result table when there is one,
    // otherwise the plan text as received.
    dataXML = td ? td->GetAsTable(true, true) : txt;
    UpdateDecimals();
}

// Needed after TogglePlanHiliColumn, since the flags stored in the nodes still reflect the earlier
// column.
void TPlanViewData::Recompute() {
    UpdateHili();
    UpdateDecimals();
}

// Gives each cost column one number of decimals, the most that any of its nodes needs, so that
// figures line up. Costs 12.5 and 0.125 need 1 and 3, so both are shown with 3: "12.500" and
// "0.125". Cost % is held to 1 decimal, the others to 4. Row size and row count are absent because
// CellText shows them without decimals.
void TPlanViewData::UpdateDecimals() {
    decimals_.fill(0);
    for (int col = 2; col <= 5; ++col) {
        const int maxDigits = col == 2 ? 1 : 4;
        int d = 0;
        Walk(*data_, [&](const TepNode& n) { d = std::max(d, NeededDecimals(ColumnValue(n, col), maxDigits)); });
        decimals_[size_t(col)] = d;
    }
}

// Caption, costs and row count are given for every kind of node, the rest only for operations.
// LoadItems depends on this: it recognises an operation by text in columns 4 to 6, so filling
// these for other kinds would change what a saved plan reloads as.
std::wstring TPlanViewData::CellText(const TepNode& n, int col) const {
    switch (col) {
        case 0:
            return n.caption;
        case 2:
            return FloatToFixed(n.costPercent, decimals_[2]) + L"%";
        case 3:
            return FloatToFixed(n.cost, decimals_[3]);
        case 7:
            return Thousands(n.EstimateRows);
        default:
            break;
    }
    if (n.kind == nkOperation) switch (col) {
            case 1:
                // The logical operation is left blank when it would only repeat the caption.
                return n.LogicalOp != n.caption ? n.LogicalOp : std::wstring();
            case 4:
                return FloatToFixed(n.EstimateIO, decimals_[4]);
            case 5:
                return FloatToFixed(n.EstimateCPU, decimals_[5]);
            case 6:
                // Cut rather than rounded: 56.9 is shown as 56, where FloatToFixed alone would be
                // given the fraction to round.
                return FloatToFixed(std::trunc(n.AvgRowSize), 0);
            case 8:
                return n.objName();
            case 9:
                return n.columnNames(L"; ");
            default:
                return {};
        }
    // A function call keeps the function's name in LogicalOp and shows it in the Object column.
    if (n.kind == nkUDF && col == 8) return n.LogicalOp;
    return {};
}

std::wstring TPlanViewData::Hint(const TepNode& n, int col) const {
    if (col == 0) {
        if (n.kind == nkStatement) return n.hint;
        // imageIndex counts from 1 and the descriptions from 0, so image 1 takes entry 0. An index
        // outside the table gives an empty hint.
        if (dbType_ == dbSqlServer)
            return n.imageIndex > 0 && n.imageIndex <= kOperatorCount ? kOperatorDescs[n.imageIndex - 1] : L"";
        if (dbType_ == dbMySql)
            return n.descIdx > 0 && n.descIdx < kMySqlJoinTypeCount ? kMySqlJoinTypes[n.descIdx].desc : L"";
        return n.hint;
    }
    if (col == 8) return n.kind == nkUDF ? n.LogicalOp : n.kind == nkOperation ? n.objName() : std::wstring();
    // The same names as in the cell, but one to a line.
    if (col == 9) return n.columnNames(L"\r\n");
    return {};
}

void TPlanViewData::UpdateHili() {
    const int col = hiliColumn;
    std::function<void(TepNode&)> reset = [&](TepNode& n) {
        n.hiliFlags = 0;
        for (auto& k : n.items) reset(*k);
    };
    // Old flags go first, so switching the highlight off or to a text column leaves nothing
    // marked.
    reset(*data_);
    if (col < 2 || col > 7) return;
    const bool cumulative = col == 2 && In(dbType_, {dbSqlServer, dbDB2, dbPostgre, dbRedshift, dbGreenplum});
    if (cumulative) {
        // Costs include those below: only the deepest nodes above 30 % of their statement.
        double threshold = 0;
        std::function<bool(TepNode&, int)> mark = [&](TepNode& n, int depth) {
            // Depth 0 is the root and depth 1 a statement. Statements are visited one after
            // another, so one variable is enough: each sets its own limit before its children are
            // compared.
            if (depth == 1) threshold = 0.3 * ColumnValue(n, col);
            bool below = false;
            // The call must stand before the "||": the other way round, a hit in one child would
            // skip its remaining siblings and leave them unmarked.
            for (auto& k : n.items) below = mark(*k, depth + 1) || below;
            if (below) return true;
            // Reached only when nothing below was marked. In a statement of cost 100 the limit is
            // 30: with nodes of 80, 50 and 20 below one another from depth 3 on, 20 fails, 50 is
            // marked, and 80 is passed over because of it.
            if (depth >= 3 && ColumnValue(n, col) >= threshold) {
                n.hiliFlags = uint8_t(col);
                return true;
            }
            return false;
        };
        mark(*data_, 0);
        return;
    }
    // Where costs are each node's own, or for other columns, the largest value at depth 3 or more
    // of the whole plan sets the limit, not one per statement. If it is 200, nodes from 180 up are
    // marked.
    double largest = 0;
    bool any = false;
    std::function<void(TepNode&, int)> scan = [&](TepNode& n, int depth) {
        if (depth >= 3) {
            const double v = ColumnValue(n, col);
            if (!any || v > largest) largest = v;
            any = true;
        }
        for (auto& k : n.items) scan(*k, depth + 1);
    };
    scan(*data_, 0);
    const double threshold = 0.9 * largest;
    // Without this test a plan whose figures are all 0 would have every node from depth 3 on
    // marked, as 0 >= 0 holds.
    if (!any || !(threshold > 0)) return;
    std::function<void(TepNode&, int)> mark = [&](TepNode& n, int depth) {
        if (depth >= 3 && ColumnValue(n, col) >= threshold) n.hiliFlags = uint8_t(col);
        for (auto& k : n.items) mark(*k, depth + 1);
    };
    mark(*data_, 0);
}

TPlanTextPane TPlanViewData::TextPane(int tag) const {
    TPlanTextPane p;
    bool offered = false;
    // The menu decides what a kind offers, so a tag it lacks, such as pmShowXml for Oracle, yields
    // the default pane.
    for (const TPlanMenuItem& m : PlanMenuItems(dbType_)) offered = offered || m.tag == tag;
    if (!offered || dataXML.empty()) return p;
    if (tag == pmShowXml) {
        p.caption = L"Execution Plan XML";
        p.text = dbType_ == dbSqlServer ? ReindentPlanXml(dataXML) : dataXML;
    } else {
        p.caption = L"Execution Plan Text";
        p.text = dataXML;
    }
    return p;
}

namespace {

void SaveItems(const TPlanViewData& v, const TepNode& n, pugi::xml_node parent,
               const std::array<std::string, kPlanColumns>& names) {
    for (const auto& k : n.items) {
        pugi::xml_node item = parent.append_child("item");
        // All columns are written, hidden ones included, as displayed: "12.5%" or "1,234".
        // ReadCell undoes that formatting.
        for (int c = 0; c < kPlanColumns; ++c)
            item.append_attribute(names[size_t(c)].c_str()).set_value(EncodeUtf8(v.CellText(*k, c)).c_str());
        SaveItems(v, *k, item, names);
    }
}

// Gathers the output in memory; pugixml may call write many times for one document, hence the
// append.
struct TStringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

} // namespace

// Accepts formats 0 and 2 only; for others text comes back empty with false. SQL Server and Sybase
// plans are saved as their own text, the other kinds as an "explan" document that LoadExplan
// reads.
bool TPlanViewData::SaveText(int format, const std::wstring& version, std::wstring& text) const {
    text.clear();
    if (format != 0 && format != 2) return false;
    if (dbType_ == dbSqlServer) {
        text = ReindentPlanXml(dataXML);
        return true;
    }
    if (dbType_ == dbSybASE || dbType_ == dbSybASA) {
        text = dataXML;
        return true;
    }
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("explan");
    root.append_attribute("generator") = "Quorvane";
    root.append_attribute("version") = EncodeUtf8(version).c_str();
    // Stored as the enum's number, so renumbering TDbType would make existing files open as
    // another kind.
    root.append_attribute("dbtype") = int(dbType_);
    std::array<std::string, kPlanColumns> names;
    for (int c = 0; c < kPlanColumns; ++c) names[size_t(c)] = EncodeUtf8(ExplanAttrName(columns_[size_t(c)].caption));
    SaveItems(*this, *data_, root, names);
    TStringWriter w;
    doc.save(w, "  ", pugi::format_indent, pugi::encoding_utf8);
    text = DecodeUtf8(w.out);
    return true;
}

namespace {

// Turns a displayed figure back into a number: "1,234" gives 1234 and "12.5%" gives 12.5. Missing,
// empty or partly numeric text gives 0. from_chars ignores the locale, so the point is the decimal
// sign on every machine.
double ReadCell(const pugi::xml_node& item, const std::string& name) {
    std::string s = item.attribute(name.c_str()).value();
    std::string clean;
    for (char ch : s)
        if (ch != ',' && ch != '%') clean += ch;
    double v = 0;
    const auto r = std::from_chars(clean.data(), clean.data() + clean.size(), v);
    return r.ec == std::errc() && r.ptr == clean.data() + clean.size() ? v : 0;
}

// False, at the first item nested deeper than kMaxSavedPlanDepth.
bool LoadItems(const pugi::xml_node& parent, TepNode& into, const std::array<std::string, kPlanColumns>& names,
               int depth) {
    for (pugi::xml_node item = parent.child("item"); item; item = item.next_sibling("item")) {
        // Items directly under the root have depth 1. The limit also bounds this function's
        // recursion, and thereby the stack a deeply nested file can use.
        if (depth > kMaxSavedPlanDepth) return false;
        auto n = std::make_unique<TepNode>();
        auto text = [&](int c) { return DecodeUtf8(item.attribute(names[size_t(c)].c_str()).value()); };
        n->caption = text(0);
        // The file keeps what the view showed: an operator shows its I/O, CPU and row size, a
        // statement or function call leaves them empty.
        const bool op = !text(4).empty() || !text(5).empty() || !text(6).empty();
        if (op)
            n->kind = nkOperation;
        else if (depth > 1 && n->caption == L"User Defined Function")
            n->kind = nkUDF;
        else
            n->kind = nkStatement;
        // Mirrors CellText: a function call's name was saved in the Object column, other kinds
        // have theirs in column 1.
        n->LogicalOp = n->kind == nkUDF ? text(8) : text(1);
        n->costPercent = ReadCell(item, names[2]);
        n->cost = ReadCell(item, names[3]);
        n->EstimateIO = ReadCell(item, names[4]);
        n->EstimateCPU = ReadCell(item, names[5]);
        n->AvgRowSize = ReadCell(item, names[6]);
        n->EstimateRows = ReadCell(item, names[7]);
        if (n->kind == nkOperation) {
            // The file holds only the displayed object name and joined column list, so each goes
            // back whole into one name part instead of being split up again.
            n->obj[3] = text(8);
            const std::wstring cols = text(9);
            if (!cols.empty()) {
                TdbName c;
                c[4] = cols;
                n->columns.push_back(std::move(c));
            }
        }
        const bool whole = LoadItems(item, *n, names, depth + 1);
        into.items.push_back(std::move(n));
        if (!whole) return false;
    }
    return true;
}

// The depth of the deepest element, counted without recursion; stops counting past limit.
int ElementDepth(const pugi::xml_node& top, int limit) {
    int depth = 1, deepest = 0;
    for (pugi::xml_node n = top.first_child(); n;) {
        if (n.type() == pugi::node_element && depth > deepest && (deepest = depth) > limit) break;
        if (n.first_child()) {
            n = n.first_child();
            ++depth;
            continue;
        }
        // Climbs until a node has a next sibling; arriving back at top means that everything was
        // visited.
        while (n != top && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n == top) break;
        n = n.next_sibling();
    }
    return deepest;
}

} // namespace

bool TPlanViewData::LoadExplan(const std::wstring& xml, std::wstring& error) {
    pugi::xml_document doc;
    const std::string s8 = EncodeUtf8(xml);
    // No DTD is read, and nothing a document declares is fetched or expanded.
    const pugi::xml_parse_result r = doc.load_buffer(s8.data(), s8.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        error = L"The file is not a readable XML document: " + DecodeUtf8(r.description()) + L".";
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "explan") {
        error = L"The file is not a saved execution plan (its root element is not \"explan\").";
        return false;
    }
    // The columns are those of the kind that saved the file.
    const int kind = root.attribute("dbtype").as_int(-1);
    if (kind < 0 || kind >= kDbTypeCount) {
        error = L"The saved execution plan names no known database kind.";
        return false;
    }
    dbType_ = TDbType(kind);
    columns_ = PlanColumns(dbType_);
    std::array<std::string, kPlanColumns> names;
    // The names must come from the same captions that SaveText used, hence after columns_ has been
    // set for the file's kind.
    for (int c = 0; c < kPlanColumns; ++c) names[size_t(c)] = EncodeUtf8(ExplanAttrName(columns_[size_t(c)].caption));
    auto fresh = std::make_unique<TepNode>();
    fresh->kind = nkRoot;
    fresh->costPercent = 100;
    if (!LoadItems(root, *fresh, names, 1)) {
        error = L"The saved execution plan nests its steps deeper than " + std::to_wstring(kMaxSavedPlanDepth) +
                L" levels; it is not opened.";
        return false;
    }
    data_ = std::move(fresh);
    // The text pane of a reopened plan therefore shows the saved document itself.
    dataXML = xml;
    UpdateHili();
    UpdateDecimals();
    return true;
}

// Puts the UTF-8 byte order mark in front, so that readers recognise the encoding.
std::string PlanFileBytes(const std::wstring& text) { return "\xEF\xBB\xBF" + EncodeUtf8(text); }

// Text that does not parse is returned as it came, so a plan that is not XML can still be shown or
// saved.
std::wstring ReindentPlanXml(const std::wstring& xml) {
    pugi::xml_document doc;
    const std::string s8 = EncodeUtf8(xml);
    // parse_declaration keeps the document's XML declaration, which pugixml drops by default.
    if (!doc.load_buffer(s8.data(), s8.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8))
        return xml;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_declaration && n.attribute("encoding")) n.attribute("encoding").set_value("utf-8");
    // Indentation grows with the depth: a plan nested thousands deep is shown flat, not as
    // gigabytes of blanks.
    const bool flat = ElementDepth(doc, kMaxIndentedPlanDepth) > kMaxIndentedPlanDepth;
    TStringWriter w;
    doc.save(w, "  ", flat ? pugi::format_raw : pugi::format_indent, pugi::encoding_utf8);
    return DecodeUtf8(w.out);
}

} // namespace qv
