// Oracle homes and net service names.
#include "db/OraHomes.h"
#include "db/DbText.h"
#include "foundation/Errors.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace qv {

namespace {
std::wstring WithBackslash(std::wstring p) {
    if (!p.empty() && p.back() != L'\\' && p.back() != L'/') p += L'\\';
    return p;
}

// A value of a tnsnames line without its blanks and quotes.
std::wstring UnquotedValue(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n\"'"), b = s.find_last_not_of(" \t\r\n\"'");
    return a == std::string::npos ? L"" : DecodeUtf8(s.substr(a, b - a + 1));
}

// The first problem of a file, with its place; later ones are not looked for.
void TnsError(std::wstring* err, const std::filesystem::path& file, int line, const std::wstring& what) {
    if (!err || !err->empty()) return;
    std::wstring name;
    try {
        name = file.wstring();
    } catch (const std::exception&) {
        name = DecodeUtf8(file.string()); // a name the wide conversion cannot take
    }
    *err = name + (line > 0 ? L" line " + std::to_wstring(line) : L"") + L": " + what;
}

// seen: the files read so far, or being read; an include of one of them is skipped. Its names
// are in the list already, and a file that includes the next one twice, at every level, would
// otherwise have the last one read an exponential number of times.
bool ReadTnsFile(const std::filesystem::path& file, TOciHomes& names, int& depth,
                 std::vector<std::filesystem::path>& seen, std::wstring* err) {
    // Only a file: a device named by an include (a console, an endless stream) is never read.
    std::error_code fe;
    if (!std::filesystem::is_regular_file(file, fe)) {
        TnsError(err, file, 0, L"the file cannot be opened");
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        TnsError(err, file, 0, L"the file cannot be opened");
        return false;
    }
    std::error_code ec;
    auto canon = std::filesystem::weakly_canonical(file, ec);
    seen.push_back(ec ? file : canon);
    std::string line;
    int lineNo = 0, openedAt = 0, nameLine = 0;
    std::wstring lastName; // the entry of this file read last, and its line
    while (std::getline(in, line)) {
        ++lineNo;
        if (depth == 0) openedAt = lineNo;
        std::string name;
        bool nameDone = false;
        size_t i = 0;
        for (; i < line.size(); ++i) {
            unsigned char ch = static_cast<unsigned char>(line[i]);
            if (ch == '#') break;
            if (std::isalnum(ch) || ch == '_') {
                if (depth == 0 && !nameDone) name.push_back(char(ch));
                continue;
            }
            if (!name.empty() && !nameDone) {
                nameDone = true;
                size_t eq = line.find_first_not_of(" \t", i);
                if (eq != std::string::npos && line[eq] == '=' && EqualAsciiText(DecodeUtf8(name), L"IFILE")) {
                    i = eq;
                    break;
                }
            }
            // After the name the parentheses still count, so that a description that opens on the
            // name's own line does not leave the depth behind.
            if (ch == '(')
                ++depth;
            else if (ch == ')' && depth > 0)
                --depth;
            else if (ch == ')')
                TnsError(err, file, lineNo, L"\")\" without \"(\"");
        }
        if (name.empty()) continue;
        if (EqualAsciiText(DecodeUtf8(name), L"IFILE") && i < line.size() && line[i] == '=') {
            // An include: its names take the place of the line; a file already read is skipped.
            size_t hash = line.find('#', i + 1);
            std::wstring target =
                UnquotedValue(line.substr(i + 1, hash == std::string::npos ? std::string::npos : hash - i - 1));
            if (target.empty()) continue;
            // The include's name in the file's own bytes (UTF-8), so that no character of it can fail
            // a conversion.
            const size_t a = line.find_first_not_of(" \t\r\n\"'", i + 1);
            const size_t e = hash == std::string::npos ? line.size() : hash;
            const size_t b = line.find_last_not_of(" \t\r\n\"'", e - 1);
            if (a == std::string::npos || b == std::string::npos || b < a) continue;
            try {
                const std::string raw = line.substr(a, b - a + 1);
                std::filesystem::path p(std::u8string(raw.begin(), raw.end()));
                if (p.is_relative()) p = file.parent_path() / p;
                auto pc = std::filesystem::weakly_canonical(p, ec);
                if (std::find(seen.begin(), seen.end(), ec ? p : pc) != seen.end()) continue;
                int subDepth = 0;
                ReadTnsFile(p, names, subDepth, seen, err);
            } catch (const std::exception&) {
                TnsError(err, file, lineNo, L"the included file's name cannot be used");
            }
            continue;
        }
        TOciHome h;
        h.name = DecodeUtf8(name);
        names.push_back(h);
        nameLine = lineNo;
        lastName = h.name;
    }
    // An entry whose parentheses never close hides every name after it.
    if (depth > 0)
        TnsError(err, file, nameLine ? nameLine : openedAt,
                 nameLine ? L"the description of " + lastName + L" is not closed" : L"a description is not closed");
    return true;
}
} // namespace

void GetOciHomes(TOciHomes& homes, const TOciHomeSource& src) {
    homes.assign(1, TOciHome());
    TOciHome& e0 = homes[0];
    e0.path = WithBackslash(src.tnsAdmin.substr(0, 260));
    if (!e0.path.empty()) e0.code = 1;
    if (!src.oracleKeyOpens) return;
    if (src.defaultHome) homes[0].name = *src.defaultHome;
    for (const auto& k : src.keys) {
        if (!k.opens || !k.homeName || !k.homePath) continue;
        TOciHome h;
        h.name = *k.homeName;
        h.path = WithBackslash(*k.homePath);
        homes.push_back(h);
    }
    for (size_t i = 1; i < homes.size(); ++i) {
        TOciHome& z = homes[0];
        const TOciHome& h = homes[i];
        if ((z.name.empty() && z.code != 1) || (z.path.empty() && EqualIdentText(z.name, h.name))) {
            z.path = h.path + L"network\\admin\\";
            z.code = 2;
        }
    }
}

bool ReadTnsNames(const std::wstring& fileName, TOciHomes& names, std::wstring* error) {
    names.clear();
    if (error) error->clear();
    int depth = 0;
    std::vector<std::filesystem::path> seen;
    try {
        return ReadTnsFile(std::filesystem::path(fileName), names, depth, seen, error);
    } catch (const std::exception& e) {
        // A name the system cannot take, or a failing read: what was read stays.
        if (error && error->empty()) *error = fileName + L": the file cannot be read (" + ExceptionText(e) + L")";
        return !names.empty();
    }
}

#ifndef _WIN32
TOciHomeSource ReadOciHomeSource() {
    TOciHomeSource s;
    if (const char* t = std::getenv("TNS_ADMIN")) s.tnsAdmin = DecodeUtf8(std::string(t));
    return s;
}
#endif

} // namespace qv
