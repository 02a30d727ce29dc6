#include "editors/EditorSettings.h"

#include <algorithm>
#include <cwchar>

#include "foundation/TextRules.h"
#include "foundation/TextCodec.h"

namespace qv {

void TEditorSettings::Parse(const std::string& utf8) {
    const std::wstring text = DecodeUtf8(utf8);
    size_t b = 0;
    while (b < text.size()) {
        size_t e = text.find_first_of(L"\r\n", b);
        if (e == std::wstring::npos) e = text.size();
        const std::wstring line = text.substr(b, e - b);
        const size_t eq = line.find(L'=');
        if (eq != std::wstring::npos && eq > 0 && line[0] != L'[' && line[0] != L';')
            values_[line.substr(0, eq)] = line.substr(eq + 1);
        b = e + 1;
    }
}

std::string TEditorSettings::Text() const {
    std::wstring out = L"[Scrivlet]\r\n";
    for (const auto& [k, v] : values_) out += k + L"=" + v + L"\r\n";
    return EncodeUtf8(out);
}

std::wstring TEditorSettings::Get(const std::wstring& key, const std::wstring& def) const {
    const auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

int TEditorSettings::GetInt(const std::wstring& key, int def) const {
    const std::wstring v = Get(key);
    if (v.empty()) return def;
    wchar_t* end = nullptr;
    const long n = std::wcstol(v.c_str(), &end, 10);
    return end && *end == 0 ? static_cast<int>(n) : def;
}

void TEditorSettings::Set(const std::wstring& key, const std::wstring& value) {
    // A line break in a value would make a second key of it.
    std::wstring v = value;
    std::replace(v.begin(), v.end(), L'\r', L' ');
    std::replace(v.begin(), v.end(), L'\n', L' ');
    values_[key] = v;
}

std::vector<std::wstring> TEditorSettings::GetList(const std::wstring& key) const {
    std::vector<std::wstring> out;
    const std::wstring v = Get(key);
    size_t b = 0;
    while (b <= v.size() && !v.empty()) {
        size_t e = v.find(L'|', b);
        if (e == std::wstring::npos) e = v.size();
        if (e > b) out.push_back(v.substr(b, e - b));
        b = e + 1;
    }
    return out;
}

void TEditorSettings::SetList(const std::wstring& key, const std::vector<std::wstring>& items) {
    std::wstring v;
    for (const std::wstring& s : items) {
        if (s.find(L'|') != std::wstring::npos) continue; // not a file name of Windows
        if (!v.empty()) v += L'|';
        v += s;
    }
    Set(key, v);
}

TWindowBox KeepOnScreen(TWindowBox b, int screenWidth, int screenHeight, int monitorsWidth) {
    b.width = std::min(b.width, screenWidth);
    b.height = std::min(b.height, screenHeight);
    b.left = std::max(b.left, 0);
    b.top = std::max(b.top, 0);
    if (b.left + b.width > monitorsWidth) b.left = monitorsWidth - b.width;
    if (b.top + b.height > screenHeight) b.top = screenHeight - b.height;
    return b;
}

std::vector<std::wstring> AddToMru(std::vector<std::wstring> mru, const std::wstring& path) {
    std::erase_if(mru, [&](const std::wstring& s) { return EqualIdentText(s, path); });
    mru.insert(mru.begin(), path);
    if (mru.size() > 10) mru.resize(10);
    return mru;
}

} // namespace qv
