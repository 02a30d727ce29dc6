// The catalogue of installed SQL references and the lazily loaded rule graphs.

#include "aids/SqlRefList.h"

#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefTypes.h"

#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <memory>

namespace qv {

namespace {

// Graphs are keyed by their index in SqlRefList, not by id, so the map is only right for the table
// it was filled from. The map owns each graph.
std::map<int, std::unique_ptr<TRules>>& Loaded() {
    static std::map<int, std::unique_ptr<TRules>> m;
    return m;
}

// The error_code overload makes a failed lookup answer false instead of throwing.
bool FileThere(const std::wstring& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(name), ec);
}

struct EBadCatalogue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int IntAttr(const pugi::xml_node& n, const char* name) {
    const pugi::xml_attribute a = n.attribute(name);
    if (!a) throw EBadCatalogue(std::string("no attribute ") + name);
    const std::string v = a.value();
    size_t used = 0;
    int r = 0;
    // stoi throws on text without a number or out of int range, and stops quietly at the first
    // foreign character. Both end with used differing from the size: "12x" gives used 2 against 3
    // characters.
    try {
        r = std::stoi(v, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (v.empty() || used != v.size()) throw EBadCatalogue(std::string("attribute ") + name + " is not a number");
    return r;
}

std::wstring TextAttr(const pugi::xml_node& n, const char* name) {
    const pugi::xml_attribute a = n.attribute(name);
    if (!a) throw EBadCatalogue(std::string("no attribute ") + name);
    return DecodeUtf8(a.value());
}

// Packs major and minor into one number that compares in version order: "11.2" gives 11 * 65536 +
// 2 = 720898. Whatever follows the minor number is ignored, and an empty text gives 0.
uint32_t ParseDbVer(const std::string& v) {
    uint32_t major = 0, minor = 0;
    size_t i = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') major = major * 10 + uint32_t(v[i++] - '0');
    if (i < v.size() && v[i] == '.') {
        ++i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') minor = minor * 10 + uint32_t(v[i++] - '0');
    }
    return (major << 16) + (minor & 0xFFFF);
}

} // namespace

std::wstring SqlRefFolder() {
    // Attached or not, the rule files are ours: the host program's folder never holds them.
    return GetAppDir() + L"sqlref\\";
}

void LoadSqlRefList(const std::wstring& folder) {
    SqlRefList.clear();
    // Must go together with the table: a kept graph would answer for whatever entry takes its
    // index next. Pointers handed out by GetSqlRefRules end here.
    FreeSqlRefRules();
    std::string bytes;
    {
        std::error_code ec;
        const auto p = std::filesystem::path(folder + L"quorvane.srl");
        if (!std::filesystem::is_regular_file(p, ec)) return;
    }
    pugi::xml_document doc;
    // The wide-path overload: Windows opens it as UTF-16, POSIX as UTF-8.
    const std::wstring path = folder + L"quorvane.srl";
    // Comments and processing instructions are kept as nodes, so one standing between entries ends
    // the loop below, as an element of another name does.
    if (!doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_pi)) return;
    try {
        for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element || !EqualAsciiText(std::string_view(n.name()), "sqlref")) break;
            const std::wstring res = folder + TextAttr(n, "bnf") + L".bno";
            // Read before the file check, so a bad id ends the reading even for an entry that
            // would have been skipped.
            const int id = IntAttr(n, "id");
            if (!FileThere(res)) continue;
            bool dup = false;
            for (const TSqlRefEntry& e : SqlRefList) dup = dup || e.id == id;
            if (dup) continue;
            SqlRefList.push_back({});
            TSqlRefEntry& e = SqlRefList.back();
            e.id = id;
            e.res = res;
            e.dbType = TDbType(IntAttr(n, "dbtype"));
            e.name = TextAttr(n, "dispname");
            e.searchUrl = TextAttr(n, "htmlsearch");
            if (pugi::xml_attribute v = n.attribute("dbver")) e.version = ParseDbVer(v.value());
        }
    } catch (const std::exception&) {
        ReportCaught(L"Load SQL References failed.");
    }
}

TRules* GetSqlRefRules(int index) {
    if (index < 0 || index >= int(SqlRefList.size())) return nullptr;
    auto& m = Loaded();
    auto it = m.find(index);
    if (it != m.end()) return it->second.get();
    const TSqlRefEntry& e = SqlRefList[size_t(index)];
    // A missing file is not remembered, so a later call tries again. Likewise nothing enters the
    // map when CreateFromFile throws.
    if (!FileThere(e.res)) return nullptr;
    auto r = TRules::CreateFromFile(index, e.name, e.res);
    TRules* raw = r.get();
    m[index] = std::move(r);
    return raw;
}

void FreeSqlRefRules() { Loaded().clear(); }

int SqlRefIndexFor(int32_t sqlRef, int dbType, uint32_t version) {
    // FindSqlRefId is asked only for the automatic choice; an id of 0 from either side means no
    // reference.
    const int32_t id = sqlRef == kNoSqlRef ? FindSqlRefId(dbType, version, 0) : sqlRef;
    int index = -1;
    if (id == 0 || !FindSqlRefIndex(id, index)) return -1;
    return index;
}

namespace {
// Percent-encoded UTF-8: only unreserved characters stay, so a value cannot change the address's shape.
std::wstring UrlPart(const std::wstring& value) {
    std::wstring enc;
    // The unsigned byte keeps both hex lookups within 0 to 15: a blank, 0x20, becomes %20, and
    // U+00E9 becomes %C3%A9.
    for (unsigned char b : EncodeUtf8(value)) {
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
            b == '.' || b == '~') {
            enc += wchar_t(b);
        } else {
            static const wchar_t* hex = L"0123456789ABCDEF";
            enc += L'%';
            enc += hex[b >> 4];
            enc += hex[b & 15];
        }
    }
    return enc;
}
void ReplaceFirst(std::wstring& s, const std::wstring& what, const std::wstring& with) {
    const size_t at = s.find(what);
    if (at != std::wstring::npos) s.replace(at, what.size(), with);
}
} // namespace

std::wstring SqlRefSearchUrl(const std::wstring& urlTemplate, const std::wstring& ruleName, const std::wstring& lang) {
    if (!StartsAsciiText(urlTemplate, L"http://") && !StartsAsciiText(urlTemplate, L"https://")) return {};
    std::wstring name = ruleName;
    // Done before encoding, so ORDER_BY is searched as ORDER%20BY.
    for (wchar_t& c : name)
        if (c == L'_') c = L' ';
    std::wstring url = urlTemplate;
    ReplaceFirst(url, L"%RULE%", UrlPart(name));
    ReplaceFirst(url, L"%LANG%", UrlPart(lang));
    // The values are encoded by now, so a blank or control character found here comes from the
    // template, and the whole address is refused.
    for (wchar_t c : url)
        if (c <= 32 || c == 127) return {};
    return url;
}

} // namespace qv
