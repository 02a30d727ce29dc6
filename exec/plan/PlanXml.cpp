// Parsing plan XML and the XML plan loaders. pugixml never fetches or expands anything a
// document declares; a plan that declares a document type is refused before any node is built,
// since no server writes one and a DTD in a plan can only be an attack on the reader.
#include "exec/plan/PlanXml.h"
#include "foundation/MySysUtils.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <stdexcept>

#include <pugixml.hpp>

#include "db/sql/dbUtils.h"
#include "exec/plan/PlanNode.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {
namespace {

std::wstring Text(const char* s) { return DecodeUtf8(s); }
std::wstring Attr(const pugi::xml_node& n, const char* name) { return Text(n.attribute(name).value()); }

// Numbers read through text: empty or unreadable reads as 0.
double Num(const char* s) { return *s ? PlanNumber(DecodeUtf8(s)) : 0; }
double NumAttr(const pugi::xml_node& n, const char* name) { return Num(n.attribute(name).value()); }

// Values converted directly (the integers StatementId, NodeId, QCFStepNum and Teradata's
// estimates): a missing or malformed one is an error, which ends the load with the nodes built
// so far. The node it belongs to is not added.
[[noreturn]] void BadValue(const char* name, const char* text) {
    throw std::runtime_error(std::string("plan attribute ") + name + " has no valid value: \"" + text + "\"");
}
bool IsIntegerText(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
int StrictInt(const pugi::xml_node& n, const char* name) {
    const char* s = n.attribute(name).value();
    const int64_t v = IsIntegerText(s) ? PlanInteger(DecodeUtf8(s)) : INT64_MIN;
    if (v < INT32_MIN || v > INT32_MAX) BadValue(name, s);
    return int(v);
}
double StrictNum(const pugi::xml_node& n, const char* name) {
    const char* s = n.attribute(name).value();
    const std::wstring w = DecodeUtf8(s);
    const double v = PlanNumber(w);
    // PlanNumber reads unreadable text as 0: only a text of zeros may really be 0.
    if (w.empty() || (v == 0 && w.find_first_not_of(L" \t+-0.") != std::wstring::npos)) BadValue(name, s);
    return v;
}

bool IsName(const pugi::xml_node& n, const char* name) { return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0; }

TepNode& Append(TepNode& parent, std::unique_ptr<TepNode> node) {
    parent.items.push_back(std::move(node));
    return *parent.items.back();
}

// ---- SQL Server ---------------------------------------------------------------------------------

void WalkSqlSrv(const pugi::xml_node& el, TepNode& cur) {
    TepNode* next = &cur;
    const char* name = el.name();
    if (std::strcmp(name, "StmtSimple") == 0) {
        auto n = std::make_unique<TepNode>();
        n->kind = nkStatement;
        n->caption = Attr(el, "StatementType");
        std::wstring hint = TrimStr(Attr(el, "StatementText"));
        for (wchar_t& c : hint)
            if (c == L'\t') c = L' ';
        if (!n->caption.empty()) {
            const size_t at = PosAsciiText(n->caption, hint);
            if (at > 0) hint.erase(0, at - 1);
        }
        n->hint = std::move(hint);
        n->imageIndex = EqualAsciiText(n->caption, L"SELECT") ? kPlanImgStatement : 0;
        n->cost = NumAttr(el, "StatementSubTreeCost");
        n->NodeId = StrictInt(el, "StatementId");
        n->EstimateRows = NumAttr(el, "StatementEstRows");
        next = &Append(cur, std::move(n));
    } else if (std::strcmp(name, "UDF") == 0) {
        auto n = std::make_unique<TepNode>();
        n->kind = nkUDF;
        n->caption = L"User Defined Function";
        n->LogicalOp = Attr(el, "ProcName");
        next = &Append(cur, std::move(n));
    } else if (std::strcmp(name, "RelOp") == 0) {
        auto n = std::make_unique<TepNode>();
        n->kind = nkOperation;
        n->caption = Attr(el, "PhysicalOp");
        n->imageIndex = FindOperatorImage(n->caption);
        n->LogicalOp = Attr(el, "LogicalOp");
        n->AvgRowSize = NumAttr(el, "AvgRowSize");
        n->EstimateCPU = NumAttr(el, "EstimateCPU");
        n->EstimateIO = NumAttr(el, "EstimateIO");
        n->EstimateRebinds = NumAttr(el, "EstimateRebinds");
        n->EstimateRewinds = NumAttr(el, "EstimateRewinds");
        n->EstimateRows = NumAttr(el, "EstimateRows");
        n->NodeId = StrictInt(el, "NodeId");
        n->cost = NumAttr(el, "EstimatedTotalSubtreeCost");
        n->TableCardinality = NumAttr(el, "TableCardinality");
        next = &Append(cur, std::move(n));
    } else if (std::strcmp(name, "Object") == 0) {
        static const char* const parts[5] = {"Server", "Database", "Schema", "Table", "Index"};
        for (int i = 0; i < 5; ++i) cur.obj[size_t(i)] = Attr(el, parts[i]);
        cur.alias = Attr(el, "Alias");
    } else if (std::strcmp(name, "ColumnReference") == 0 && IsName(el.parent(), "OutputList")) {
        static const char* const parts[5] = {"Server", "Database", "Schema", "Table", "Column"};
        TdbName col;
        for (int i = 0; i < 5; ++i) col[size_t(i)] = Attr(el, parts[i]);
        cur.columns.push_back(std::move(col));
    }
    for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) WalkSqlSrv(c, *next);
    if (next->kind == nkUDF && next != &cur) {
        double sum = 0;
        for (const auto& k : next->items) sum += k->cost;
        next->cost = sum;
    }
}

// ---- Sybase ASE ---------------------------------------------------------------------------------

// Operator prefix -> operator name of the shared table.
const TOperatorPair kAsePairs[] = {
    {L"TableScan", L"Table Scan"},   {L"IndexScan", L"Index Scan"},   {L"NestLoopJoin", L"Nested Loops"},
    {L"Restrict", L"Filter"},        {L"Scalar", L"Compute Scalar"},  {L"Insert", L"Table Insert"},
    {L"Delete", L"Table Delete"},    {L"Update", L"Table Update"},    {L"MergeJoin", L"Merge Join"},
};

double NonNegative(const pugi::xml_node& el) {
    const double v = Num(el.child_value());
    return v < 0 ? 0 : v;
}

void AppendDetail(std::wstring& logicalOp, const std::wstring& text) {
    const std::wstring t = TrimStr(text);
    if (t.empty()) return;
    std::wstring cur = TrimStr(logicalOp);
    logicalOp = cur.empty() ? t : cur + L", " + t;
}

void WalkAse(const pugi::xml_node& el, TepNode* cur, TepNode& root) {
    if (!cur) {
        if (std::strcmp(el.name(), "opTree") == 0) {
            for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element) WalkAse(c, &root, root);
            return;
        }
        for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element) WalkAse(c, nullptr, root);
        return;
    }
    const char* name = el.name();
    TepNode* next = cur;
    if (el.child("VA")) {
        auto n = std::make_unique<TepNode>();
        n->kind = nkOperation;
        n->caption = Text(name);
        n->imageIndex = MapOperatorImage(n->caption, kAsePairs);
        if (n->imageIndex == 0)
            n->imageIndex = EqualAsciiText(n->caption, L"Emit") ? kPlanImgStatement : FindOperatorImage(n->caption);
        next = &Append(*cur, std::move(n));
    } else if (std::strcmp(name, "rowCnt") == 0) cur->EstimateRows = NonNegative(el);
    else if (std::strcmp(name, "rowSz") == 0) cur->AvgRowSize = NonNegative(el);
    else if (std::strcmp(name, "pio") == 0) cur->EstimateIO = NonNegative(el);
    else if (std::strcmp(name, "lio") == 0) cur->EstimateCPU = NonNegative(el);
    else if (std::strcmp(name, "objName") == 0) cur->obj[3] = Text(el.child_value());
    else if (std::strcmp(name, "corrName") == 0) cur->alias = Text(el.child_value());
    else if (std::strcmp(name, "indName") == 0) cur->obj[4] = Text(el.child_value());
    else if (std::strcmp(name, "VA") == 0) {
        const int64_t v = PlanInteger(Text(el.child_value()));
        cur->NodeId = v >= INT32_MIN && v <= INT32_MAX ? int(v) : 0;
    } else if (std::strcmp(name, "keyCol") == 0) {
        TdbName col;
        col[4] = Text(el.child_value());
        cur->columns.push_back(std::move(col));
    } else if (std::strcmp(name, "scanOrder") == 0 || std::strcmp(name, "positioning") == 0 ||
               std::strcmp(name, "updateMode") == 0 || std::strcmp(name, "scanCoverage") == 0)
        AppendDetail(cur->LogicalOp, Text(el.child_value()));
    for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) WalkAse(c, next, root);
}

template <class F>
void EachNode(TepNode& n, const F& f) {
    f(n);
    for (auto& k : n.items) EachNode(*k, f);
}

// Logical I/O weighs 2, physical I/O 25; each node's share is its own, not its subtree's.
void AseCosts(TepNode& root) {
    double total = 0;
    EachNode(root, [&](TepNode& n) {
        n.cost = n.EstimateCPU * 2 + n.EstimateIO * 25;
        total += n.cost;
    });
    if (total > 0) EachNode(root, [&](TepNode& n) { n.costPercent = n.cost * 100 / total; });
}

// ---- SQL Anywhere -------------------------------------------------------------------------------

const TOperatorPair kAsaPairs[] = {
    {L"TempTable", L"Table Spool"},   {L"NestedLoopsJoin", L"Nested Loops"}, {L"HashJoin", L"Hash Match"},
    {L"Insert", L"Table Insert"},     {L"Delete", L"Table Delete"},          {L"Update", L"Table Update"},
    {L"BloomFilter", L"Filter"},
};

// "TableScan" reads "Table Scan": a blank between a lower-case and a directly following
// upper-case ASCII letter.
std::wstring SpacedName(const std::wstring& s) {
    std::wstring out;
    out.reserve(s.size() + 4);
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && s[i] >= L'A' && s[i] <= L'Z' && s[i - 1] >= L'a' && s[i - 1] <= L'z') out += L' ';
        out += s[i];
    }
    return out;
}

void WalkAsa(const pugi::xml_node& el, TepNode& cur, int& shift) {
    TepNode* next = &cur;
    if (std::strcmp(el.name(), "operator") == 0) {
        auto n = std::make_unique<TepNode>();
        n->kind = nkOperation;
        if (el.attribute("lname")) {
            n->caption = Attr(el, "name");
            const std::wstring ptype = Attr(el, "ptype");
            n->imageIndex = EqualAsciiText(ptype, L"Select") ? kPlanImgStatement : MapOperatorImage(ptype, kAsaPairs);
            const std::wstring spaced = SpacedName(ptype);
            if (n->imageIndex == 0) n->imageIndex = FindOperatorImage(spaced);
            if (!EqualAsciiText(n->caption, spaced)) n->LogicalOp = spaced;
        }
        n->obj[2] = Attr(el, "creatorName");
        n->obj[3] = Attr(el, "tableName");
        if (!n->obj[3].empty()) {
            n->alias = Attr(el, "name");
            if (n->alias == n->obj[3]) n->alias.clear();
        }
        n->costPercent = NumAttr(el, "percentCost");
        n->EstimateRows = NumAttr(el, "rowEst");
        n->EstimateCPU = NumAttr(el, "runtime");
        if (shift > 0 && n->EstimateCPU > 0) {
            int k = 0;
            for (double v = n->EstimateCPU; v < 1 && k < 255; v *= 10) ++k;
            if (k < shift) shift = k;
        }
        next = &Append(cur, std::move(n));
    }
    for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) WalkAsa(c, *next, shift);
}

// ---- Teradata -----------------------------------------------------------------------------------

struct TTeradataStep {
    const wchar_t* code;
    const wchar_t* caption;
    int image;
};
// Step code, caption, icon; the captions are the ones the view has always shown.
const TTeradataStep kTeradataSteps[] = {
    {L"LK", L"Lock", 0},         {L"SR", L"Sequential Read", 52}, {L"NJ", L"Netsed Join", 28},
    {L"RJ", L"RowID Join", 40},  {L"MJ", L"Merge Join", 27},      {L"MS", L"End Transaction", 0},
};

void FindRelationRefs(const pugi::xml_node& el, std::vector<pugi::xml_node>& out) {
    for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(c.name(), "RelationRef") == 0) out.push_back(c);
        FindRelationRefs(c, out);
    }
}

void LoadTeradata(TepNode& root, const pugi::xml_node& docEl) {
    const pugi::xml_node query = docEl.child("Query");
    if (!query) return;
    const pugi::xml_node plan = query.child("Plan");
    if (!plan) return;
    std::map<std::wstring, std::wstring> relations;
    if (const pugi::xml_node defs = query.child("ObjectDefs"))
        for (pugi::xml_node db = defs.child("Database"); db; db = db.next_sibling("Database"))
            for (pugi::xml_node rel = db.child("Relation"); rel; rel = rel.next_sibling("Relation"))
                relations[Attr(rel, "Id")] = L"\"" + Attr(db, "DatabaseName") + L"\".\"" + Attr(rel, "TableName") + L"\"";
    double total = 0;
    std::vector<TepNode*> steps;
    for (pugi::xml_node st = plan.child("PlanStep"); st; st = st.next_sibling("PlanStep")) {
        auto n = std::make_unique<TepNode>();
        n->kind = nkOperation;
        n->imageIndex = 0;
        n->caption = Attr(st, "QCFStepKind");
        for (const TTeradataStep& s : kTeradataSteps)
            if (EqualAsciiText(n->caption, s.code)) {
                n->LogicalOp = s.code;
                n->caption = s.caption;
                n->imageIndex = s.image;
                break;
            }
        n->hint = Attr(st, "StepText");
        n->Parallel = Attr(st, "QCFParallelKind") != L"Sequential";
        n->NodeId = StrictInt(st, "QCFStepNum");
        if (const pugi::xml_node est = st.child("OptStepEst")) {
            n->EstimateCPU = StrictNum(est, "EstCPUCost");
            n->EstimateIO = StrictNum(est, "EstIOCost");
            n->EstimateRows = StrictNum(est, "EstRowCount");
            n->cost = n->EstimateIO + n->EstimateCPU;
            total += n->cost;
        }
        std::vector<pugi::xml_node> refs;
        FindRelationRefs(st, refs);
        for (const pugi::xml_node& ref : refs) {
            if (!n->obj[3].empty()) break;
            const auto it = relations.find(Attr(ref, "Ref"));
            if (it == relations.end() || it->second.empty()) continue;
            std::wstring name = it->second;
            n->obj[3] = CutLastName(name);
            n->obj[2] = CutLastName(name);
            n->alias = Attr(ref, "AliasName");
        }
        steps.push_back(&Append(root, std::move(n)));
    }
    if (total > 0)
        for (TepNode* s : steps) s->costPercent = s->cost * 100 / total;
}

// Whether the text's prolog holds a document type declaration: "<!DOCTYPE" before the first
// element, outside comments and processing instructions.
bool DeclaresDocType(const std::string& s) {
    size_t i = 0;
    while ((i = s.find('<', i)) != std::string::npos) {
        if (s.compare(i, 4, "<!--") == 0) {
            const size_t e = s.find("-->", i + 4);
            if (e == std::string::npos) return false;
            i = e + 3;
        } else if (s.compare(i, 2, "<?") == 0) {
            const size_t e = s.find("?>", i + 2);
            if (e == std::string::npos) return false;
            i = e + 2;
        } else {
            if (s.size() - i < 9) return false;
            std::string head = s.substr(i, 9);
            for (char& c : head) c = AsciiUpper(c);
            return head == "<!DOCTYPE";
        }
    }
    return false;
}

} // namespace

std::wstring PlanXmlRefusal(const std::wstring& txt) {
    if (!DeclaresDocType(EncodeUtf8(txt))) return {};
    return L"The execution plan was not loaded: its XML declares a document type (DTD), which server plans never "
           L"carry; nothing of it was read.";
}

void LoadXmlPlan(TepNode& root, TDbType dbType, const std::wstring& txt) {
    void (*loader)(TepNode&, const pugi::xml_node&) = nullptr;
    switch (dbType) {
    case dbSqlServer: loader = LoadFromSQLSrvXML; break;
    case dbSybASE: loader = LoadFromSybASEXML; break;
    case dbSybASA: loader = LoadFromSybASAXML; break;
    case dbTeradata: loader = LoadFromTeradataXML; break;
    default: return;
    }
    try {
        // Handed over as UTF-8 whatever the document declares: the text is already decoded.
        const std::string utf8 = EncodeUtf8(txt);
        if (DeclaresDocType(utf8)) {
            LogWrite(PlanXmlRefusal(txt));
            return;
        }
        // parse_default reads no DTD and expands only the predefined entities and character
        // references; an undeclared "&name;" stays as it is written.
        pugi::xml_document doc;
        const pugi::xml_parse_result res =
            doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
        if (!res) {
            LogWrite(L"Execution plan XML not readable: " + DecodeUtf8(res.description()) + L" at offset " +
                     std::to_wstring(res.offset));
            return;
        }
        const pugi::xml_node top = doc.document_element();
        if (!top) return;
        loader(root, top);
    } catch (const std::exception& e) {
        // A malformed plan keeps what was read of it; the user sees the partial tree.
        LogWrite(L"Execution plan XML loaded in part: " + ExceptionText(e));
    }
}

void LoadFromSQLSrvXML(TepNode& root, const pugi::xml_node& doc) {
    if (std::strcmp(doc.name(), "ShowPlanXML") != 0) return;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) WalkSqlSrv(c, root);
}

void LoadFromSybASEXML(TepNode& root, const pugi::xml_node& doc) {
    WalkAse(doc, nullptr, root);
    AseCosts(root);
}

void LoadFromSybASAXML(TepNode& root, const pugi::xml_node& doc) {
    if (std::strcmp(doc.name(), "asaPlan") != 0) return;
    int shift = 255;
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) WalkAsa(c, root, shift);
    if (shift < 255) {
        const double scale = std::pow(10.0, shift);
        EachNode(root, [&](TepNode& n) { n.cost = n.EstimateCPU * scale; });
    }
}

void LoadFromTeradataXML(TepNode& root, const pugi::xml_node& doc) { LoadTeradata(root, doc); }

} // namespace qv
