#include "ui/IniFile.h"
#include "foundation/prefs/PrefsPlatform.h"

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/PwdMask.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

#include <cerrno>
#include <climits>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qv {

namespace {

std::string Narrow(const std::wstring& s) { return EncodeUtf8(s); }

std::wstring Unquote(std::wstring v) {
    v = TrimStr(v);
    if (v.size() >= 2 && v.front() == L'"' && v.back() == L'"') v = v.substr(1, v.size() - 2);
    return v;
}

void CheckName(const std::wstring& s, const char* what) {
    if (s.empty() || s.find_first_of(L"\r\n") != std::wstring::npos ||
        (std::string(what) == "section" && s.find(L']') != std::wstring::npos) ||
        (std::string(what) == "key" && s.find(L'=') != std::wstring::npos))
        throw EIniFile(std::string("invalid ini ") + what + " name '" + Narrow(s) + "'");
}

} // namespace

TIniFile::TIniFile(std::wstring fileName) : FFileName(std::move(fileName)) {
    std::error_code ec;
    const std::filesystem::path p(FFileName);
    if (!std::filesystem::exists(p, ec)) return;
    std::wstring text;
    if (!LoadFileText(FFileName, text)) throw EIniFile("ini file '" + Narrow(FFileName) + "' cannot be read");
    Parse(text);
}

void TIniFile::Parse(const std::wstring& text) {
    std::vector<TLine>* cur = &FHead;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring raw = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == L'\r') ++pos;
        if (pos < text.size() && text[pos] == L'\n') ++pos;
        const std::wstring line = TrimStr(raw);
        if (line.empty()) continue;
        if (line.front() == L'[') {
            const std::size_t close = line.find(L']');
            FSections.push_back(
                {TrimStr(line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1)), {}});
            cur = &FSections.back().lines;
            continue;
        }
        const std::size_t eq = line.find(L'=');
        if (eq == std::wstring::npos || line.front() == L';' || eq == 0)
            cur->push_back({L"", raw});
        else
            cur->push_back({TrimStr(line.substr(0, eq)), line.substr(eq + 1)});
    }
}

const TIniFile::TSection* TIniFile::Find(const std::wstring& section) const {
    for (const TSection& s : FSections)
        if (EqualAsciiText(s.name, section)) return &s;
    return nullptr;
}

TIniFile::TSection& TIniFile::Obtain(const std::wstring& section) {
    CheckName(section, "section");
    if (const TSection* s = Find(section)) return const_cast<TSection&>(*s);
    FSections.push_back({section, {}});
    return FSections.back();
}

bool TIniFile::SectionExists(const std::wstring& section) const { return Find(section) != nullptr; }

bool TIniFile::ValueExists(const std::wstring& section, const std::wstring& key) const {
    if (const TSection* s = Find(section))
        for (const TLine& l : s->lines)
            if (!l.key.empty() && EqualAsciiText(l.key, key)) return true;
    return false;
}

std::wstring TIniFile::ReadString(const std::wstring& section, const std::wstring& key, const std::wstring& def) const {
    if (const TSection* s = Find(section))
        for (const TLine& l : s->lines)
            if (!l.key.empty() && EqualAsciiText(l.key, key)) return Unquote(l.value);
    return def;
}

std::int32_t TIniFile::ReadInteger(const std::wstring& section, const std::wstring& key, std::int32_t def) const {
    const std::wstring v = ReadString(section, key, L"");
    if (v.empty()) return def;
    wchar_t* end = nullptr;
    errno = 0;
    const long long n = std::wcstoll(v.c_str(), &end, 10);
    if (end == v.c_str() || *end || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return def;
    return static_cast<std::int32_t>(n);
}

bool TIniFile::ReadBool(const std::wstring& section, const std::wstring& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::wstring> TIniFile::ReadSection(const std::wstring& section) const {
    std::vector<std::wstring> keys;
    if (const TSection* s = Find(section))
        for (const TLine& l : s->lines)
            if (!l.key.empty()) keys.push_back(l.key);
    return keys;
}

void TIniFile::WriteString(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    CheckName(key, "key");
    if (value.find_first_of(L"\r\n") != std::wstring::npos)
        throw EIniFile("ini value of '" + Narrow(key) + "' holds a line break");
    std::wstring v = MaskPasswords(value);
    // Blanks or quotes at either end would be lost on reading: keep them inside quotes.
    if (!v.empty() &&
        (IsBlank(v.front()) || IsBlank(v.back()) || (v.size() >= 2 && v.front() == L'"' && v.back() == L'"')))
        v = L'"' + v + L'"';
    TSection& s = Obtain(section);
    for (TLine& l : s.lines)
        if (!l.key.empty() && EqualAsciiText(l.key, key)) {
            if (l.value != v) FModified = true;
            l.value = v;
            return;
        }
    s.lines.push_back({key, v});
    FModified = true;
}

void TIniFile::WriteInteger(const std::wstring& section, const std::wstring& key, std::int32_t value) {
    WriteString(section, key, std::to_wstring(value));
}

void TIniFile::WriteBool(const std::wstring& section, const std::wstring& key, bool value) {
    WriteString(section, key, value ? L"1" : L"0");
}

void TIniFile::EraseSection(const std::wstring& section) {
    for (auto it = FSections.begin(); it != FSections.end();)
        if (EqualAsciiText(it->name, section)) {
            it = FSections.erase(it);
            FModified = true;
        } else {
            ++it;
        }
}

void TIniFile::DeleteKey(const std::wstring& section, const std::wstring& key) {
    for (TSection& s : FSections) {
        if (!EqualAsciiText(s.name, section)) continue;
        for (auto it = s.lines.begin(); it != s.lines.end();) {
            if (!it->key.empty() && EqualAsciiText(it->key, key)) {
                it = s.lines.erase(it);
                FModified = true;
            } else {
                ++it;
            }
        }
    }
}

std::wstring TIniFile::Text() const {
    std::wstring t;
    auto put = [&t](const std::vector<TLine>& lines) {
        for (const TLine& l : lines) t += (l.key.empty() ? l.value : l.key + L'=' + l.value) + L"\r\n";
    };
    put(FHead);
    for (const TSection& s : FSections) {
        t += L'[' + s.name + L"]\r\n";
        put(s.lines);
    }
    return t;
}

void TIniFile::UpdateFile() {
    if (!FModified) return;
    const std::filesystem::path file(FFileName);
    const std::u16string u16 = WideToUtf16(Text());
    std::string bytes = "\xFF\xFE";
    for (char16_t c : u16) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Forms of several host processes write their sections into one file: one save at a time,
    // each through a temporary file of its own.
    const std::string failed = SaveFileWhole(FFileName, bytes);
    if (!failed.empty()) throw EIniFile("ini file '" + Narrow(FFileName) + "' cannot be saved: " + failed);
    FModified = false;
}

} // namespace qv
