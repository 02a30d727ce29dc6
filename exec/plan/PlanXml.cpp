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
#include <string_view>
#include <type_traits>
#include <vector>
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

using namespace std::literals;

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

TepNode& Append(TepNode& parent, std::unique_ptr<TepNode> node) {
    parent.items.push_back(std::move(node));
    return *parent.items.back();
}

// ---- SQL Server ---------------------------------------------------------------------------------

// SQL Server plans reach tens of megabytes, so they are read straight from the text, without a
// document: a forward scan over the markup that yields each element's start (with its
// attributes as views into the text) and end. It checks what the walk relies on of a
// well-formed document (names, quoted attribute values, end tags matching their starts, one
// root element, only blanks, comments and processing instructions around it) and takes no
// document type at all. Attribute values are read as pugixml's default parse reads them: the
// five predefined entities and character references expanded (an unknown "&name;" stays as
// written), a line break or tab a blank. Character data, comments, CDATA sections and
// processing instructions are passed over.
// A fault of the markup itself (as against a bad value of a well-formed document).
struct TXmlFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TXmlScan {
public:
    enum TEvent { evStart, evEnd, evDone };
    explicit TXmlScan(std::wstring_view s) : s_(s) {}

    // Throws std::runtime_error, with the offset, at the first fault.
    TEvent Next() {
        if (closePending_) {
            closePending_ = false;
            name_ = open_.back();
            open_.pop_back();
            return evEnd;
        }
        for (;;) {
            const size_t lt = s_.find(L'<', pos_);
            const std::wstring_view between = s_.substr(pos_, lt == npos ? npos : lt - pos_);
            if (open_.empty() && between.find_first_not_of(L" \t\r\n\uFEFF") != npos)
                Fail("text outside the root element");
            if (lt == npos) {
                if (!open_.empty()) Fail("the document ends inside an element");
                if (!rootSeen_) Fail("no root element");
                return evDone;
            }
            pos_ = lt;
            const wchar_t kind = pos_ + 1 < s_.size() ? s_[pos_ + 1] : L'\0';
            if (kind == L'!') {
                if (Starts(L"<!--"sv)) {
                    Skip(L"-->"sv, 4);
                } else if (Starts(L"<![CDATA["sv)) {
                    if (open_.empty()) Fail("CDATA outside the root element");
                    Skip(L"]]>"sv, 9);
                } else {
                    Fail("a document type or declaration");
                }
            } else if (kind == L'?') {
                Skip(L"?>"sv, 2);
            } else if (kind == L'/') {
                pos_ += 2;
                const std::wstring_view n = ReadName();
                SkipBlanks();
                Expect(L'>');
                if (open_.empty() || open_.back() != n) Fail("an end tag that matches no start tag");
                name_ = n;
                open_.pop_back();
                return evEnd;
            } else {
                ++pos_;
                if (open_.empty() && rootSeen_) Fail("a second root element");
                rootSeen_ = true;
                name_ = ReadName();
                attrs_.clear();
                for (;;) {
                    const size_t before = pos_;
                    SkipBlanks();
                    if (At() == L'/') {
                        ++pos_;
                        Expect(L'>');
                        open_.push_back(name_);
                        closePending_ = true;
                        return evStart;
                    }
                    if (At() == L'>') {
                        ++pos_;
                        open_.push_back(name_);
                        return evStart;
                    }
                    if (pos_ == before) Fail("attributes without blanks between them");
                    TAttr a;
                    a.name = ReadName();
                    SkipBlanks();
                    Expect(L'=');
                    SkipBlanks();
                    const wchar_t q = At();
                    if (q != L'"' && q != L'\'') Fail("an attribute value without quotes");
                    size_t e = pos_ + 1;
                    for (; e < s_.size() && s_[e] != q; ++e)
                        if (s_[e] == L'<') Fail("'<' inside an attribute value");
                    if (e == s_.size()) Fail("an attribute value without its closing quote");
                    a.raw = s_.substr(pos_ + 1, e - pos_ - 1);
                    pos_ = e + 1;
                    for (const TAttr& o : attrs_)
                        if (o.name == a.name) Fail("an attribute given twice");
                    attrs_.push_back(a);
                }
            }
        }
    }
    std::wstring_view Name() const { return name_; }
    // After evStart: the parent of the element just started; empty at the root.
    std::wstring_view Parent() const {
        const size_t n = open_.size();
        return n >= 2 ? open_[n - 2] : std::wstring_view();
    }
    // The attribute's value as read; empty when the element has none of that name.
    std::wstring Attr(std::wstring_view name) const {
        const TAttr* a = Find(name);
        return a ? Value(a->raw) : std::wstring();
    }
    // The attribute's value for reading as a number (no expansion: digits need none).
    std::wstring_view RawAttr(std::wstring_view name) const {
        const TAttr* a = Find(name);
        return a ? a->raw : std::wstring_view();
    }

private:
    struct TAttr {
        std::wstring_view name, raw;
    };
    static constexpr size_t npos = std::wstring_view::npos;
    [[noreturn]] void Fail(const char* what) const {
        throw TXmlFault(std::string("not well-formed XML (") + what + ") at offset " + std::to_string(pos_));
    }
    bool Starts(std::wstring_view t) const { return s_.compare(pos_, t.size(), t) == 0; }
    wchar_t At() const { return pos_ < s_.size() ? s_[pos_] : L'\0'; }
    void Skip(std::wstring_view end, size_t from) {
        const size_t e = s_.find(end, pos_ + from);
        if (e == npos) Fail("an unterminated comment, instruction or CDATA section");
        pos_ = e + end.size();
    }
    void SkipBlanks() {
        while (pos_ < s_.size() && (s_[pos_] == L' ' || s_[pos_] == L'\t' || s_[pos_] == L'\r' || s_[pos_] == L'\n'))
            ++pos_;
    }
    void Expect(wchar_t c) {
        if (At() != c) Fail("an unexpected character in a tag");
        ++pos_;
    }
    static bool NameChar(wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_' ||
               c == L':' || c == L'-' || c == L'.' || unsigned(c) >= 0x80;
    }
    std::wstring_view ReadName() {
        const size_t b = pos_;
        while (pos_ < s_.size() && NameChar(s_[pos_])) ++pos_;
        if (pos_ == b || (s_[b] >= L'0' && s_[b] <= L'9') || s_[b] == L'-' || s_[b] == L'.') Fail("a bad name");
        return s_.substr(b, pos_ - b);
    }
    const TAttr* Find(std::wstring_view name) const {
        for (const TAttr& a : attrs_)
            if (a.name == name) return &a;
        return nullptr;
    }
    static std::wstring Value(std::wstring_view raw) {
        size_t plain = 0;
        while (plain < raw.size() && raw[plain] != L'&' && raw[plain] != L'\r' && raw[plain] != L'\n' &&
               raw[plain] != L'\t')
            ++plain;
        if (plain == raw.size()) return std::wstring(raw);
        std::wstring out;
        out.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            const wchar_t c = raw[i];
            if (c == L'\r') {
                out += L' ';
                if (i + 1 < raw.size() && raw[i + 1] == L'\n') ++i;
            } else if (c == L'\n' || c == L'\t') {
                out += L' ';
            } else if (c == L'&') {
                const size_t semi = raw.find(L';', i + 1);
                const std::wstring_view ent = semi == npos ? std::wstring_view() : raw.substr(i + 1, semi - i - 1);
                wchar_t one = 0;
                uint32_t cp = 0;
                if (ent == L"lt")
                    one = L'<';
                else if (ent == L"gt")
                    one = L'>';
                else if (ent == L"amp")
                    one = L'&';
                else if (ent == L"quot")
                    one = L'"';
                else if (ent == L"apos")
                    one = L'\'';
                else if (CharRef(ent, cp)) {
                    AppendCodePoint(out, cp);
                    i = semi;
                    continue;
                }
                if (one) {
                    out += one;
                    i = semi;
                } else {
                    out += c;
                }
            } else {
                out += c;
            }
        }
        return out;
    }
    // "#123" or "#x1F" naming a character.
    static bool CharRef(std::wstring_view e, uint32_t& cp) {
        if (e.size() < 2 || e[0] != L'#') return false;
        const bool hex = e[1] == L'x';
        const std::wstring_view d = e.substr(hex ? 2 : 1);
        if (d.empty() || d.size() > 8) return false;
        cp = 0;
        for (wchar_t c : d) {
            int v;
            if (c >= L'0' && c <= L'9')
                v = c - L'0';
            else if (hex && c >= L'a' && c <= L'f')
                v = c - L'a' + 10;
            else if (hex && c >= L'A' && c <= L'F')
                v = c - L'A' + 10;
            else
                return false;
            cp = cp * (hex ? 16 : 10) + uint32_t(v);
        }
        return cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }

    std::wstring_view s_;
    size_t pos_ = 0;
    std::wstring_view name_;
    std::vector<TAttr> attrs_;
    std::vector<std::wstring_view> open_;
    bool closePending_ = false, rootSeen_ = false;
};

double NumOf(std::wstring_view raw) { return raw.empty() ? 0 : PlanNumber(raw); }
int StrictIntOf(const TXmlScan& x, std::wstring_view name) {
    const std::wstring_view w = x.RawAttr(name);
    const std::string s = EncodeUtf8(w);
    const int64_t v = IsIntegerText(s) ? PlanInteger(w) : INT64_MIN;
    if (v < INT32_MIN || v > INT32_MAX) BadValue(EncodeUtf8(name).c_str(), s.c_str());
    return int(v);
}

// The node an element of a SQL Server plan starts under cur (null for an element that adds
// none); Object and output ColumnReference elements fill cur itself.
std::unique_ptr<TepNode> SqlSrvNode(const TXmlScan& x, TepNode& cur) {
    const std::wstring_view name = x.Name();
    if (name == L"StmtSimple"sv) {
        auto n = std::make_unique<TepNode>();
        n->kind = nkStatement;
        n->caption = x.Attr(L"StatementType"sv);
        std::wstring hint = TrimStr(x.Attr(L"StatementText"sv));
        for (wchar_t& c : hint)
            if (c == L'\t') c = L' ';
        if (!n->caption.empty()) {
            const size_t at = PosAsciiText(n->caption, hint);
            if (at > 0) hint.erase(0, at - 1);
        }
        n->hint = std::move(hint);
        n->imageIndex = EqualAsciiText(n->caption, L"SELECT") ? kPlanImgStatement : 0;
        n->cost = NumOf(x.RawAttr(L"StatementSubTreeCost"sv));
        n->NodeId = StrictIntOf(x, L"StatementId"sv);
        n->EstimateRows = NumOf(x.RawAttr(L"StatementEstRows"sv));
        return n;
    }
    if (name == L"UDF"sv) {
        auto n = std::make_unique<TepNode>();
        n->kind = nkUDF;
        n->caption = L"User Defined Function";
        n->LogicalOp = x.Attr(L"ProcName"sv);
        return n;
    }
    if (name == L"RelOp"sv) {
        auto n = std::make_unique<TepNode>();
        n->kind = nkOperation;
        n->caption = x.Attr(L"PhysicalOp"sv);
        n->imageIndex = FindOperatorImage(n->caption);
        n->LogicalOp = x.Attr(L"LogicalOp"sv);
        n->AvgRowSize = NumOf(x.RawAttr(L"AvgRowSize"sv));
        n->EstimateCPU = NumOf(x.RawAttr(L"EstimateCPU"sv));
        n->EstimateIO = NumOf(x.RawAttr(L"EstimateIO"sv));
        n->EstimateRebinds = NumOf(x.RawAttr(L"EstimateRebinds"sv));
        n->EstimateRewinds = NumOf(x.RawAttr(L"EstimateRewinds"sv));
        n->EstimateRows = NumOf(x.RawAttr(L"EstimateRows"sv));
        n->NodeId = StrictIntOf(x, L"NodeId"sv);
        n->cost = NumOf(x.RawAttr(L"EstimatedTotalSubtreeCost"sv));
        n->TableCardinality = NumOf(x.RawAttr(L"TableCardinality"sv));
        return n;
    }
    if (name == L"Object"sv) {
        static constexpr std::wstring_view parts[5] = {L"Server"sv, L"Database"sv, L"Schema"sv, L"Table"sv, L"Index"sv};
        for (int i = 0; i < 5; ++i) cur.obj[size_t(i)] = x.Attr(parts[i]);
        cur.alias = x.Attr(L"Alias"sv);
    } else if (name == L"ColumnReference" && x.Parent() == L"OutputList"sv) {
        static constexpr std::wstring_view parts[5] = {L"Server"sv, L"Database"sv, L"Schema"sv, L"Table"sv,
                                                       L"Column"sv};
        TdbName col;
        for (int i = 0; i < 5; ++i) col[size_t(i)] = x.Attr(parts[i]);
        cur.columns.push_back(std::move(col));
    }
    return nullptr;
}

// Builds the nodes of a SQL Server plan in one pass over the text, checking it as it goes.
// The nodes are built apart and handed to root only when the whole text has proved
// well-formed (else nothing loads and the fault is logged); a bad value ends the building,
// not the check, and the nodes built before it are handed over before the fault is passed on.
void LoadSqlSrvText(TepNode& root, std::wstring_view xml) {
    TXmlScan x(xml);
    TepNode built;
    // Per open element: the node its children go under, and whether it started that node as a
    // function call (whose cost is its statements' sum).
    struct TFrame {
        TepNode* next;
        bool udf;
    };
    std::vector<TFrame> open;
    open.reserve(64);
    std::exception_ptr badValue;
    bool building = true;
    try {
        for (TXmlScan::TEvent ev; (ev = x.Next()) != TXmlScan::evDone;) {
            if (!building) continue;
            if (ev == TXmlScan::evEnd) {
                const TFrame f = open.back();
                open.pop_back();
                if (f.udf) {
                    double sum = 0;
                    for (const auto& k : f.next->items) sum += k->cost;
                    f.next->cost = sum;
                }
                continue;
            }
            if (open.empty()) {
                building = x.Name() == L"ShowPlanXML"sv;
                open.push_back({&built, false});
                continue;
            }
            TepNode& cur = *open.back().next;
            std::unique_ptr<TepNode> n;
            try {
                n = SqlSrvNode(x, cur);
            } catch (const TXmlFault&) {
                throw;
            } catch (const std::exception&) {
                badValue = std::current_exception();
                building = false;
                continue;
            }
            if (!n) {
                open.push_back({&cur, false});
                continue;
            }
            const bool udf = n->kind == nkUDF;
            open.push_back({&Append(cur, std::move(n)), udf});
        }
    } catch (const TXmlFault& e) {
        LogWrite(L"Execution plan XML not readable: " + ExceptionText(e));
        return;
    }
    root.items.reserve(root.items.size() + built.items.size());
    for (auto& n : built.items) root.items.push_back(std::move(n));
    if (badValue) std::rethrow_exception(badValue);
}

// ---- Sybase ASE ---------------------------------------------------------------------------------

// Operator prefix -> operator name of the shared table.
const TOperatorPair kAsePairs[] = {
    {L"TableScan", L"Table Scan"}, {L"IndexScan", L"Index Scan"},  {L"NestLoopJoin", L"Nested Loops"},
    {L"Restrict", L"Filter"},      {L"Scalar", L"Compute Scalar"}, {L"Insert", L"Table Insert"},
    {L"Delete", L"Table Delete"},  {L"Update", L"Table Update"},   {L"MergeJoin", L"Merge Join"},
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
    } else if (std::strcmp(name, "rowCnt") == 0)
        cur->EstimateRows = NonNegative(el);
    else if (std::strcmp(name, "rowSz") == 0)
        cur->AvgRowSize = NonNegative(el);
    else if (std::strcmp(name, "pio") == 0)
        cur->EstimateIO = NonNegative(el);
    else if (std::strcmp(name, "lio") == 0)
        cur->EstimateCPU = NonNegative(el);
    else if (std::strcmp(name, "objName") == 0)
        cur->obj[3] = Text(el.child_value());
    else if (std::strcmp(name, "corrName") == 0)
        cur->alias = Text(el.child_value());
    else if (std::strcmp(name, "indName") == 0)
        cur->obj[4] = Text(el.child_value());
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
    {L"TempTable", L"Table Spool"}, {L"NestedLoopsJoin", L"Nested Loops"}, {L"HashJoin", L"Hash Match"},
    {L"Insert", L"Table Insert"},   {L"Delete", L"Table Delete"},          {L"Update", L"Table Update"},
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
    {L"LK", L"Lock", 0},        {L"SR", L"Sequential Read", 52}, {L"NJ", L"Netsed Join", 28},
    {L"RJ", L"RowID Join", 40}, {L"MJ", L"Merge Join", 27},      {L"MS", L"End Transaction", 0},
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
                relations[Attr(rel, "Id")] =
                    L"\"" + Attr(db, "DatabaseName") + L"\".\"" + Attr(rel, "TableName") + L"\"";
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
// element, outside comments and processing instructions. Only the prolog is read.
template <class C>
bool DeclaresDocType(std::basic_string_view<C> s) {
    using V = std::basic_string_view<C>;
    auto at = [&](size_t i, const char* lit) {
        for (size_t k = 0; lit[k]; ++k)
            if (i + k >= s.size() || s[i + k] != C(lit[k])) return false;
        return true;
    };
    auto find = [&](const char* lit, size_t from) {
        for (size_t i = s.find(C(lit[0]), from); i != V::npos; i = s.find(C(lit[0]), i + 1))
            if (at(i, lit)) return i;
        return V::npos;
    };
    size_t i = 0;
    while ((i = s.find(C('<'), i)) != V::npos) {
        const bool comment = at(i, "<!--");
        if (comment || at(i, "<?")) {
            const size_t e = find(comment ? "-->" : "?>", i + (comment ? 4 : 2));
            if (e == V::npos) return false;
            i = e + (comment ? 3 : 2);
            continue;
        }
        if (s.size() - i < 9) return false;
        for (size_t k = 0; k < 9; ++k) {
            const auto u = static_cast<std::make_unsigned_t<C>>(s[i + k]);
            if (u >= 0x80 || AsciiUpper(char(u)) != "<!DOCTYPE"[k]) return false;
        }
        return true;
    }
    return false;
}

} // namespace

std::wstring PlanXmlRefusal(const std::wstring& txt) {
    if (!DeclaresDocType(std::wstring_view(txt))) return {};
    return L"The execution plan was not loaded: its XML declares a document type (DTD), which server plans never "
           L"carry; nothing of it was read.";
}

void LoadXmlPlan(TepNode& root, TDbType dbType, const std::wstring& txt) {
    void (*loader)(TepNode&, const pugi::xml_node&) = nullptr;
    switch (dbType) {
        case dbSqlServer:
            break;
        case dbSybASE:
            loader = LoadFromSybASEXML;
            break;
        case dbSybASA:
            loader = LoadFromSybASAXML;
            break;
        case dbTeradata:
            loader = LoadFromTeradataXML;
            break;
        default:
            return;
    }
    if (DeclaresDocType(std::wstring_view(txt))) {
        LogWrite(PlanXmlRefusal(txt));
        return;
    }
    try {
        if (!loader) {
            LoadFromSQLSrvXML(root, txt);
            return;
        }
        // Handed over as UTF-8 whatever the document declares: the text is already decoded.
        std::string utf8 = EncodeUtf8(txt);
        // parse_default reads no DTD and expands only the predefined entities and character
        // references; an undeclared "&name;" stays as it is written.
        pugi::xml_document doc;
        const pugi::xml_parse_result res =
            doc.load_buffer_inplace(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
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

void LoadFromSQLSrvXML(TepNode& root, std::wstring_view xml) { LoadSqlSrvText(root, xml); }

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
