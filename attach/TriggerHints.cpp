#include "attach/TriggerHints.h"

#include <algorithm>

#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// Splits at dots outside quotes; each part without its quotes ("", [], ``).
std::vector<std::wstring> DottedParts(const std::wstring& s) {
    std::vector<std::wstring> parts(1);
    wchar_t close = 0;
    for (wchar_t ch : s) {
        if (close) {
            if (ch == close)
                close = 0;
            else
                parts.back() += ch;
        } else if (ch == L'"' || ch == L'`') {
            close = ch;
        } else if (ch == L'[') {
            close = L']';
        } else if (ch == L'.') {
            parts.emplace_back();
        } else if (ch != L' ' && ch != L'\t') {
            parts.back() += ch;
        }
    }
    return parts;
}

} // namespace

TNameParts SplitObjectName(const std::wstring& name, const std::wstring& ctxDb, const std::wstring& ctxSchema) {
    const std::vector<std::wstring> p = DottedParts(name);
    const size_t n = p.size();
    TNameParts r{ctxDb, ctxSchema, p[n - 1]};
    if (n >= 2 && !p[n - 2].empty()) r.schema = p[n - 2];
    if (n >= 3 && !p[n - 3].empty()) r.db = p[n - 3];
    return r;
}

std::wstring FindTrigger(const std::vector<std::wstring>& list, const std::wstring& schema, const std::wstring& table,
                         const std::wstring& kind) {
    const std::wstring key = schema + L"." + table + L"." + kind + L"=";
    // The list is sorted as identifiers: the first entry not before the key is the candidate.
    const auto it = std::lower_bound(list.begin(), list.end(), key, [](const std::wstring& a, const std::wstring& b) {
        return CompareIdentText(a, b) < 0;
    });
    if (it == list.end() || it->size() < key.size() ||
        !EqualIdentText(std::wstring_view(*it).substr(0, key.size()), key))
        return {};
    return it->substr(key.size());
}

TTriggerHint MakeTriggerHint(const TNameParts& n, bool twoPartNames, const TTrigCheck& c, int linePos,
                             const std::wstring& trigName) {
    TTriggerHint h;
    h.absPos = linePos + c.col;
    h.line = c.line;
    h.dbName = n.db;
    h.schema = n.schema;
    h.trigType = c.kind;
    h.trigName = trigName;
    h.tblName =
        (twoPartNames || n.db.empty() ? L"" : n.db + L".") + (n.schema.empty() ? L"" : n.schema + L".") + n.table;
    return h;
}

std::wstring TTriggerHint::Text() const {
    return tblName + L" features ON " + trigType + L" trigger " + trigName +
           L".\nClick this link to show DDL of the trigger.";
}

} // namespace qv
