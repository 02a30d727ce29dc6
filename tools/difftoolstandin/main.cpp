// The compare tool's stand-in: "difftoolstandin <left> <right> [/out:<file>] [titles...]".
// Writes its arguments one a line (UTF-8) to "difftool_args.txt" beside itself, as the system
// split the command line, and for "/out:<file>" writes the right file's bytes into <file> as the
// merged result (the user took the right side). Exit 0; 2 when a file could not be read.
#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/TextCodec.h"

namespace {

bool Read(const std::wstring& file, std::string& out) {
    std::ifstream in(file.c_str(), std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring dir = self;
    dir.resize(dir.find_last_of(L'\\') + 1);
    std::string record;
    std::wstring out;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        record += qv::EncodeUtf8(a) + "\n";
        if (a.rfind(L"/out:", 0) == 0) out = a.substr(5);
    }
    std::ofstream((dir + L"difftool_args.txt").c_str(), std::ios::binary) << record;
    if (!out.empty() && argc > 2) {
        std::string l, r;
        if (!Read(argv[1], l) || !Read(argv[2], r)) return 2;
        std::ofstream(out.c_str(), std::ios::binary) << r;
    }
    return 0;
}
