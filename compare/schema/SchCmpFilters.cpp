#include "compare/schema/SchCmpFilters.h"

#include "assist/list/AssistList.h"

#include "assist/cache/AssistUnit.h"
#include "compare/schema/SchemaCompare.h"
#include "explorer/DbTreeFilter.h"
#include "foundation/Errors.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/PrefsPlatform.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <regex>
#include <stdexcept>

namespace qv {

const wchar_t* const kScFilterTypeTexts[4] = {L"Schema object names", L"Schema object and property names",
                                              L"Property values", L"Custom object filter"};

namespace {

int IntAttribute(const pugi::xml_node& n, const char* name) {
    const pugi::xml_attribute a = n.attribute(name);
    const std::string v = a.value();
    std::size_t used = 0;
    int r = 0;
    try {
        r = std::stoi(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (!a || v.empty() || used != v.size())
        throw std::runtime_error("\"" + v + "\" is not a valid integer value (" + name + ")");
    return r;
}

} // namespace

bool TscFilters::Load(const std::wstring& fileName, std::wstring& error) {
    items.clear();
    loadFailed_ = false;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(fileName), ec)) return true;
    std::string bytes;
    if (!LoadFileBytes(fileName, bytes)) {
        error = L"Cannot read " + fileName;
        loadFailed_ = true;
        return false;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    try {
        if (!r) throw std::runtime_error(std::string(r.description()) + " at offset " + std::to_string(r.offset));
        std::vector<TscFilter> got;
        for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element) continue;
            TscFilter f;
            f.Name = DecodeUtf8(n.attribute("name").value());
            const int type = IntAttribute(n, "type");
            f.fltType = type >= 0 && type <= 3 ? static_cast<TscFilterType>(type) : ftObjNames;
            f.States = static_cast<TCmpObjStates>(IntAttribute(n, "states"));
            f.Filter = DecodeUtf8(n.attribute("filter").value());
            got.push_back(std::move(f));
        }
        items = std::move(got);
        return true;
    } catch (const std::exception& e) {
        error = fileName + L": " + ExceptionText(e);
        loadFailed_ = true;
        return false;
    }
}

bool TscFilters::Save(const std::wstring& fileName, std::wstring& error) {
    if (loadFailed_) {
        // An older copy goes first: the runtime's overwrite flag is not honoured on every system.
        std::error_code ec;
        const std::filesystem::path bak(fileName + L".bak");
        std::filesystem::remove(bak, ec);
        ec.clear();
        std::filesystem::copy_file(std::filesystem::path(fileName), bak, ec);
        if (ec) {
            error = L"Cannot keep the unreadable " + fileName + L" as .bak: " + DecodeUtf8(ec.message());
            return false;
        }
        loadFailed_ = false;
    }
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("scfilters");
    for (const TscFilter& f : items) {
        pugi::xml_node n = root.append_child("flt");
        n.append_attribute("name") = EncodeUtf8(f.Name).c_str();
        n.append_attribute("type") = static_cast<int>(f.fltType);
        n.append_attribute("states") = static_cast<int>(f.States);
        n.append_attribute("filter") = EncodeUtf8(f.Filter).c_str();
    }
    struct TWriter : pugi::xml_writer {
        std::string out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } w;
    doc.save(w, "  ", pugi::format_default, pugi::encoding_utf8);
    const std::string problem = SaveFileWhole(fileName, w.out);
    if (!problem.empty()) {
        error = DecodeUtf8(problem);
        return false;
    }
    Modified = false;
    return true;
}

TCmpObjStates TscFilterBar::StateMask() const {
    TCmpObjStates m = 0;
    if (sourceOnly) m |= StateBit(coNewInSource);
    if (targetOnly) m |= StateBit(coNewInTarget);
    if (identical) m |= StateBit(coEqual);
    if (different) m |= StateBit(coDifferent) | StateBit(coDifferentChildren);
    return m;
}

void TscFilterBar::Take(const TscFilter& f) {
    text.clear();
    sourceOnly = f.States & StateBit(coNewInSource);
    targetOnly = f.States & StateBit(coNewInTarget);
    different = f.States & StateBit(coDifferent);
    identical = f.States & StateBit(coEqual);
    type = f.fltType;
    text = f.Filter;
}

TscFilter TscFilterBar::AsFilter(const std::wstring& name) const { return {name, StateMask(), type, text}; }

namespace {
std::mutex gScriptLock;
TSchCmpFilterScriptFactory gScriptFactory;
} // namespace

void SetSchCmpFilterScriptFactory(TSchCmpFilterScriptFactory factory) {
    std::lock_guard<std::mutex> lock(gScriptLock);
    gScriptFactory = std::move(factory);
}

bool HasSchCmpFilterScript() {
    std::lock_guard<std::mutex> lock(gScriptLock);
    return static_cast<bool>(gScriptFactory);
}

const wchar_t* const TSchCmpFilterFunctions::kDeclarations[8] = {
    L"function Name: string",
    L"function Value: string",
    L"function ObjectType: string",
    L"function Level: integer",
    L"function Attribute(aname: string): string",
    L"function HasAttribute(aname: string): boolean",
    L"function RegExprMatch(str: string; expr: string): boolean",
    L"function ChildrenCount(chldObjType: string): integer",
};

TVariant TSchCmpFilterFunctions::Call(const std::wstring& upperName, const std::vector<TVariant>& args) const {
    auto arg = [&](std::size_t i) { return i < args.size() ? args[i].ToText() : std::wstring(); };
    if (!item) return {};
    if (upperName == L"NAME") return item->objName;
    if (upperName == L"VALUE") return item->value[side];
    if (upperName == L"OBJECTTYPE") return item->objType;
    if (upperName == L"LEVEL") {
        int n = rootLevel_;
        for (const TSchCmpItem* a = item->parent; a; a = a->parent)
            if (!a->IsFolder()) ++n;
        return n;
    }
    if (upperName == L"ATTRIBUTE" || upperName == L"HASATTRIBUTE") {
        const TSchCmpItem* a = nullptr;
        for (const auto& c : item->items)
            if (c->IsAttribute() && EqualText(c->objName, arg(0))) {
                a = c.get();
                break;
            }
        if (upperName == L"HASATTRIBUTE") return a != nullptr;
        return a ? TVariant(a->value[side]) : TVariant();
    }
    if (upperName == L"REGEXPRMATCH") return std::regex_match(arg(0), std::wregex(arg(1)));
    if (upperName == L"CHILDRENCOUNT") {
        const std::wstring folder = PluralOf(arg(0));
        for (const auto& c : item->items)
            if (c->IsFolder() && EqualText(c->objName, folder)) return static_cast<int32_t>(c->items.size());
        return {};
    }
    throw std::invalid_argument("no filter function " + EncodeUtf8(upperName));
}

std::wstring CustomFilterWrapper(const std::wstring& expression) {
    return L"function __f__: Variant; begin Result := " + expression + L"; end; begin end.";
}

bool IsContainerItem(const TSchCmpItem& item) {
    return EqualText(item.objType, L"Server") || EqualText(item.objType, L"Database") ||
           EqualText(item.objType, L"Schema");
}

TSchCmpFilterer::TSchCmpFilterer(const TSchemaCompare& cmp, const TscFilterBar& bar)
    : cmp_(cmp),
      bar_(bar),
      mask_(cmp.hasTarget ? bar.StateMask() : StateBit(coNewInSource)),
      functions_(cmp.rootLevel) {}

bool TSchCmpFilterer::PrepareCustom(std::wstring& error) {
    compiled_ = false;
    if (bar_.type != ftCustomObj || bar_.text.empty()) return true;
    TSchCmpFilterScriptFactory factory;
    {
        std::lock_guard<std::mutex> lock(gScriptLock);
        factory = gScriptFactory;
    }
    if (!factory) {
        error = L"Custom object filters need the script engine, which this build does not have.";
        return false;
    }
    script_ = factory();
    if (!script_) return false;
    for (const wchar_t* d : TSchCmpFilterFunctions::kDeclarations) script_->AddFunction(d);
    script_->call = [this](const std::wstring& name, const std::vector<TVariant>& args) {
        return functions_.Call(name, args);
    };
    try {
        if (!script_->Compile(CustomFilterWrapper(bar_.text), error)) return false;
        compiled_ = script_->HasFunction(L"__f__");
    } catch (const std::exception& e) {
        error = ExceptionText(e);
        compiled_ = false;
    }
    return compiled_;
}

std::vector<TSchCmpItem*> TSchCmpFilterer::ShownChildren(const TSchCmpItem* node) {
    std::vector<TSchCmpItem*> out;
    for (const auto& c : node->items)
        if (!c->hidden) out.push_back(c.get());
    return out;
}

void TSchCmpFilterer::ShowAll(TSchCmpItem* item, const std::function<void(TSchCmpItem*, bool)>& setVisible) {
    for (TSchCmpItem* c : ShownChildren(item)) {
        setVisible(c, true);
        ShowAll(c, setVisible);
    }
}

bool TSchCmpFilterer::FilterTreeNodes(const std::vector<TSchCmpItem*>& children,
                                      const std::function<void(TSchCmpItem*, bool)>& setVisible) {
    bool any = false;
    for (TSchCmpItem* child : children) {
        bool visible;
        if (compiled_) {
            if (!ItemMatchesFilter(child)) {
                visible = false;
            } else {
                const bool kids = FilterTreeNodes(ShownChildren(child), setVisible);
                visible = !(child->IsFolder() && !kids);
            }
        } else if (IsContainerItem(*child) || child->IsFolder()) {
            visible = FilterTreeNodes(ShownChildren(child), setVisible);
        } else {
            const bool tested = bar_.type != ftObjNames ||
                                (child->parent && (!child->parent->parent || IsContainerItem(*child->parent->parent)));
            if (!tested || ItemMatchesFilter(child)) {
                // Not visited further: what lies below shows with its object.
                visible = true;
                ShowAll(child, setVisible);
            } else if (bar_.type == ftAllNames || bar_.type == ftProps) {
                visible = FilterTreeNodes(ShownChildren(child), setVisible);
            } else {
                visible = false;
            }
        }
        setVisible(child, visible);
        any = any || visible;
    }
    return any;
}

bool TSchCmpFilterer::ItemMatchesFilter(TSchCmpItem* item) {
    bool result = (mask_ & StateBit(item->state)) != 0;
    if (!result || bar_.text.empty()) return result;
    switch (bar_.type) {
        case ftProps:
            return TextMatchesFilter(item->ValueText(0), 0) || TextMatchesFilter(item->ValueText(1), 1);
        case ftObjNames:
        case ftAllNames:
            return TextMatchesFilter(item->DisplayName(0), 0) || TextMatchesFilter(item->DisplayName(1), 1);
        case ftCustomObj:
            if (!compiled_ || item->IsAttribute() || item->IsFolder()) return result;
            try {
                functions_.item = item;
                TVariant v;
                for (TSourceIndex side : {0, 1}) {
                    functions_.side = side;
                    v = script_->Evaluate(L"__f__");
                    if (!v.IsEmpty() && v.ToBool()) break;
                }
                return !v.IsEmpty() && v.ToBool();
            } catch (const std::exception&) {
                return false;
            }
    }
    return result;
}

std::vector<std::pair<std::size_t, std::size_t>> TSchCmpFilterer::MatchMarks(const std::wstring& text,
                                                                             TSourceIndex side) const {
    std::vector<std::pair<std::size_t, std::size_t>> marks;
    if (bar_.text.empty() || !TextMatchesFilter(text, side)) return marks;
    const TAssistManager* am = cmp_.objInfo[side].am;
    const int method = am && am->pref ? am->pref->dbeFltStyle : 0;
    // Starts with: the text's first characters, also when the filter is the whole text.
    if (method < 1 || method > 4) return {{0, std::min(bar_.text.size(), text.size())}};
    for (const TMatchPiece& p : BuildMatchChain(text, bar_.text, method, 1, 0))
        if (p.color == 1 && p.len > 0) marks.emplace_back(std::size_t(p.txt - text.data()), std::size_t(p.len));
    return marks;
}

bool TSchCmpFilterer::TextMatchesFilter(const std::wstring& text, TSourceIndex side) const {
    if (bar_.text.empty()) return true;
    const TAssistManager* am = cmp_.objInfo[side].am;
    const int method = am && am->pref ? am->pref->dbeFltStyle : 0;
    if (method >= 1 && method <= 4) return DbTreeMatchesFilter(text, bar_.text, method);
    return StartsText(text, bar_.text, static_cast<int>(bar_.text.size())) && text.size() >= bar_.text.size();
}

bool TSchCmpFilterer::Highlights(const TSchCmpItem* item, int column) const {
    if (bar_.text.empty() || bar_.type == ftCustomObj) return false;
    if (item->IsFolder() || EqualText(item->objType, L"Schema")) return false;
    if (bar_.type == ftObjNames &&
        !(item->parent && item->parent->parent && EqualText(item->parent->parent->objType, L"Schema")))
        return false;
    const bool valueCell = bar_.type == ftProps && !(item->ValueText(0).empty() && item->ValueText(1).empty());
    return column == (valueCell ? 1 : 0);
}

const wchar_t* const TscFilterGrid::kColumns[7] = {L"Name",     L"Type",   L"Filter", L"Equal",
                                                   L"Modified", L"Source", L"Target"};
const int TscFilterGrid::kWidths[7] = {120, 120, 200, 60, 60, 60, 60};

namespace {
const TCmpObjState kCheckStates[4] = {coEqual, coDifferent, coNewInSource, coNewInTarget};
}

TscFilterGrid TscFilterGrid::FromFilters(const std::vector<TscFilter>& filters) {
    TscFilterGrid g;
    g.rows.emplace_back(std::begin(kColumns), std::end(kColumns));
    for (const TscFilter& f : filters) {
        std::vector<std::wstring> r{f.Name, kScFilterTypeTexts[f.fltType], f.Filter};
        for (TCmpObjState s : kCheckStates) r.push_back(f.States & StateBit(s) ? L"1" : L"0");
        g.rows.push_back(std::move(r));
    }
    while (g.rows.size() < 2) g.rows.emplace_back(7);
    return g;
}

std::vector<std::wstring> TscFilterGrid::NewRow() {
    return {L"New Filter", kScFilterTypeTexts[ftObjNames], L"", L"0", L"0", L"0", L"0"};
}

void TscFilterGrid::AddNewRow() {
    std::vector<std::wstring> r = NewRow();
    // An empty row left by the grid's minimum takes the new filter.
    if (rows.size() == 2) {
        bool blank = true;
        for (const std::wstring& c : rows[1]) blank = blank && TrimStr(c).empty();
        if (blank) {
            rows[1] = r;
            return;
        }
    }
    rows.push_back(std::move(r));
}

int TscFilterGrid::Rebuild(std::vector<TscFilter>& out, int currentRow) const {
    out.clear();
    int result = -1;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::wstring>& r = rows[i];
        bool any = false;
        for (const std::wstring& c : r) any = any || !TrimStr(c).empty();
        if (!any) continue;
        auto cell = [&](std::size_t k) { return k < r.size() ? r[k] : std::wstring(); };
        TscFilter f;
        f.Name = cell(0);
        f.fltType = ftObjNames;
        for (int t = 0; t < 4; ++t)
            if (cell(1) == kScFilterTypeTexts[t]) f.fltType = static_cast<TscFilterType>(t);
        f.Filter = cell(2);
        for (int k = 0; k < 4; ++k)
            if (cell(3 + static_cast<std::size_t>(k)) == L"1") f.States |= StateBit(kCheckStates[k]);
        if (static_cast<int>(i) == currentRow) result = static_cast<int>(out.size());
        out.push_back(std::move(f));
    }
    return result;
}

} // namespace qv
