/*
 * Turns database names into XML element names, builds slash-separated default paths from them and
 * tests whether one path lies above another. XmlSafeName does the work on code points;
 * XmlSafeNames adds suffixes against the names it has already given out, and DefaultXmlPath joins
 * cleaned parts. Because "/" is not a name character and becomes "_", a cleaned part cannot add a
 * level to a path. No state is kept between calls.
 */
#include "impexp/XmlNames.h"

#include "foundation/TextRules.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// The NameStartChar ranges of XML 1.0 (fifth edition), ":" left out.
bool IsNameStart(uint32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(uint32_t c) {
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// A name beginning with "xml" in any case is reserved; it keeps its letters behind a "_".
bool Reserved(const std::wstring& s) { return s.size() >= 3 && EqualAsciiText(s.substr(0, 3), L"xml"); }

} // namespace

std::wstring XmlSafeName(const std::wstring& name) {
    std::wstring out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        size_t adv = 1;
        const uint32_t cp = CodePointAt(name, i, adv);
        // Every step adds something to out, so the stricter start rule holds for the first
        // character alone: "1a2" gives "_a2".
        const bool ok = out.empty() ? IsNameStart(cp) : IsNameChar(cp);
        if (ok)
            AppendCodePoint(out, cp);
        else
            out += L'_';
        i += adv;
    }
    if (out.empty()) out = L"_";
    if (Reserved(out)) out.insert(0, 1, L'_');
    return out;
}

std::vector<std::wstring> XmlSafeNames(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> out;
    out.reserve(names.size());
    auto taken = [&](const std::wstring& s) {
        for (auto& o : out)
            if (CompareIdentText(o, s) == 0) return true;
        return false;
    };
    for (auto& n : names) {
        const std::wstring base = XmlSafeName(n);
        std::wstring s = base;
        // Suffixed results are compared too, so "a", "a_2", "a" give "a", "a_2", "a_3".
        for (int k = 2; taken(s); ++k) s = base + L"_" + std::to_wstring(k);
        out.push_back(s);
    }
    return out;
}

std::wstring DefaultXmlPath(const std::wstring& database, const std::wstring& schema, const std::wstring& object) {
    const std::wstring db = database.empty() || EqualAsciiText(database, L"noDB") ? L"database" : XmlSafeName(database);
    const std::wstring sc = schema.empty() || EqualAsciiText(schema, L"noSchema") ? L"schema" : XmlSafeName(schema);
    return L"root/" + db + L"/" + sc + L"/" + XmlSafeName(object);
}

bool IsPathPrefix(const std::wstring& prefix, const std::wstring& path) {
    // Refusing equal lengths keeps a path from being its own prefix and keeps path[prefix.size()]
    // below in range.
    if (prefix.size() >= path.size()) return false;
    if (prefix.empty()) return true;
    return path[prefix.size()] == L'/' && CompareIdentText(path.substr(0, prefix.size()), prefix) == 0;
}

} // namespace qv
