// Whole-file reads for the tests: a fixture, a log or a written options file as it lies on disk.
// Header only, so every test program can read files without linking anything more.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/TextCodec.h"

namespace qv {

// The file's bytes, unchanged (no line-end translation); empty when it cannot be opened.
inline std::string ReadFileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's bytes read as UTF-8 text.
inline std::wstring ReadFileUtf8(const std::filesystem::path& p) { return DecodeUtf8(ReadFileBytes(p)); }

} // namespace qv
