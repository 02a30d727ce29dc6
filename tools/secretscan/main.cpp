// secretscan [--exclude DIR]... --secret TEXT [--secret TEXT]... PATH...
//
// Looks through every file under the paths (symbolic links not followed) for each secret in
// the codings our files and texts could hold it in: UTF-8, UTF-16LE, hexadecimal pairs of
// either (both cases), Base64 of either, percent-encoding, and a connection string's brace
// quoting (a "}" doubled). Programs, libraries and object files are passed over. Prints
// "file: coding" per hit. Exit 0 clean, 1 hits, 2 usage.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/prefs/PrefText.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

struct TCoding {
    std::string name, bytes;
};

std::string Utf16Le(const std::wstring& w) {
    std::string out;
    for (wchar_t ch : w) {
        auto add = [&](unsigned u) {
            out.push_back(char(u & 0xFF));
            out.push_back(char(u >> 8));
        };
        const unsigned c = unsigned(ch);
        if (c > 0xFFFF) {
            add(0xD800 + ((c - 0x10000) >> 10));
            add(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            add(c);
        }
    }
    return out;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return s;
}

// Base64 of the whole groups only: the padding at the end depends on what follows.
std::string Base64Body(const std::string& b) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i + 3 <= b.size(); i += 3) {
        const unsigned v = (unsigned(uint8_t(b[i])) << 16) | (unsigned(uint8_t(b[i + 1])) << 8) | uint8_t(b[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out.push_back(t[(v >> k) & 63]);
    }
    return out;
}

std::string Percent(const std::string& b) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : b) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_' ||
            c == '.')
            out.push_back(char(c));
        else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::vector<TCoding> Codings(const std::string& secretUtf8) {
    const std::wstring w = PrefUtf8Decode(secretUtf8);
    const std::string u8 = secretUtf8, u16 = Utf16Le(w);
    std::vector<TCoding> c = {
        {"UTF-8", u8},
        {"UTF-16LE", u16},
        {"hex of UTF-8", PrefHexEncode(u8)},
        {"hex of UTF-8 (lower case)", Lower(PrefHexEncode(u8))},
        {"hex of UTF-16LE", PrefHexEncode(u16)},
        {"hex of UTF-16LE (lower case)", Lower(PrefHexEncode(u16))},
        {"Base64 of UTF-8", Base64Body(u8)},
        {"Base64 of UTF-16LE", Base64Body(u16)},
    };
    if (Percent(u8) != u8) c.push_back({"percent-encoded", Percent(u8)});
    std::string braced;
    for (char ch : u8) {
        braced.push_back(ch);
        if (ch == '}') braced.push_back('}');
    }
    if (braced != u8) c.push_back({"brace-quoted", braced});
    // Codings too short to mean anything (a one-character secret's Base64) are left out.
    c.erase(std::remove_if(c.begin(), c.end(), [](const TCoding& x) { return x.bytes.size() < 4; }), c.end());
    return c;
}

} // namespace

} // namespace qv

using namespace qv;

int main(int argc, char** argv) {
    std::vector<std::string> secrets, paths, excludes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--secret" || a == "--exclude") && i + 1 < argc) {
            (a == "--secret" ? secrets : excludes).push_back(argv[++i]);
        } else {
            paths.push_back(a);
        }
    }
    if (secrets.empty() || paths.empty()) {
        std::fprintf(stderr, "usage: secretscan [--exclude DIR]... --secret TEXT... PATH...\n");
        return 2;
    }
    std::vector<TCoding> all;
    for (const auto& s : secrets)
        for (auto& c : Codings(s)) all.push_back(std::move(c));
    std::vector<fs::path> skip;
    for (const auto& e : excludes) skip.push_back(fs::weakly_canonical(e));
    int hits = 0;
    long files = 0;
    auto scanFile = [&](const fs::path& p) {
        std::error_code ec;
        if (fs::file_size(p, ec) > (256u << 20) || ec) return;
        std::ifstream in(p, std::ios::binary);
        const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Programs, libraries and object files are what the build made from the sources (test
        // fixtures may hold the password as a literal), not what a run wrote; "d\x86" and "L\x01"
        // open x86-64 and i386 object files.
        for (const char* magic : {"\x7f"
                                  "ELF",
                                  "MZ", "!<arch>", "d\x86", "L\x01"})
            if (data.compare(0, std::strlen(magic), magic) == 0) return;
        ++files;
        for (const auto& c : all)
            if (data.find(c.bytes) != std::string::npos) {
                std::printf("%s: %s\n", p.string().c_str(), c.name.c_str());
                ++hits;
            }
    };
    for (const auto& root : paths) {
        std::error_code ec;
        if (fs::is_regular_file(fs::symlink_status(root, ec))) {
            scanFile(root);
            continue;
        }
        if (!fs::is_directory(fs::symlink_status(root, ec))) continue;
        std::error_code step;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, step);
             !step && it != fs::recursive_directory_iterator(); it.increment(step)) {
            const fs::file_status st = it->symlink_status(ec);
            if (fs::is_directory(st)) {
                const fs::path canon = fs::weakly_canonical(it->path(), ec);
                if (std::find(skip.begin(), skip.end(), canon) != skip.end()) it.disable_recursion_pending();
                continue;
            }
            if (fs::is_regular_file(st)) scanFile(it->path());
        }
    }
    std::printf("secretscan: %ld files, %d hits\n", files, hits);
    return hits ? 1 : 0;
}
