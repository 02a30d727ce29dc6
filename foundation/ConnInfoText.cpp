#include "foundation/ConnInfoText.h"

#include "foundation/TextRules.h"

namespace qv {

namespace {

std::wstring Quote(const std::wstring& v) {
    if (v.find_first_of(L";\"") == std::wstring::npos) return v;
    std::wstring r = L"\"";
    for (wchar_t ch : v) {
        r += ch;
        if (ch == L'"') r += L'"';
    }
    return r + L"\"";
}

} // namespace

TConnInfo TConnInfo::Parse(const std::wstring& text) {
    TConnInfo r;
    std::size_t p = 0;
    while (p < text.size()) {
        std::wstring item;
        while (p < text.size() && text[p] != L';') {
            if (text[p] == L'"') {
                ++p;
                while (p < text.size()) {
                    if (text[p] == L'"') {
                        if (p + 1 < text.size() && text[p + 1] == L'"') {
                            item += L'"';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    item += text[p++];
                }
            } else {
                item += text[p++];
            }
        }
        ++p; // the ";"
        const auto eq = item.find(L'=');
        if (eq == std::wstring::npos) continue;
        r.pairs_.emplace_back(item.substr(0, eq), item.substr(eq + 1));
    }
    return r;
}

std::wstring TConnInfo::Get(const std::wstring& key) const {
    for (const auto& [k, v] : pairs_)
        if (EqualAsciiText(k, key)) return v;
    return {};
}

bool TConnInfo::Has(const std::wstring& key) const {
    for (const auto& kv : pairs_)
        if (EqualAsciiText(kv.first, key)) return true;
    return false;
}

void TConnInfo::Add(const std::wstring& key, const std::wstring& value) {
    if (!value.empty()) pairs_.emplace_back(key, value);
}

std::wstring TConnInfo::Text() const {
    std::wstring r;
    for (const auto& [k, v] : pairs_) {
        if (!r.empty()) r += L';';
        // A quoted pair keeps the key outside the quotes: key="va;lue".
        r += k + L"=" + Quote(v);
    }
    return r;
}

} // namespace qv
