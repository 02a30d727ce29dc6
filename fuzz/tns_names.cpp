// The net service names reader over arbitrary file contents: the bytes become a names file in
// a folder of the harness's own (with one include beside it), read with its error report.
#include "db/OraHomes.h"
#include "foundation/MySysUtils.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One scratch folder per fuzzing process, removed when the process ends.
    static const struct TScratch {
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("qv_fuzz_tns_" + std::to_string(::getpid()));
        TScratch() {
            std::filesystem::create_directories(dir);
            std::ofstream(dir / "inc.ora")
                << "INC_NAME = (DESCRIPTION = (ADDRESS = (HOST = h)))\nIFILE = tnsnames.ora\n";
        }
        ~TScratch() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } scratch;
    const std::filesystem::path& dir = scratch.dir;
    const auto file = dir / "tnsnames.ora";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    TOciHomes names;
    std::wstring error;
    ReadTnsNames(DecodeUtf8(file.string()), names, &error);
    for (const auto& n : names)
        if (n.name.empty()) __builtin_trap(); // every name read has text
    return 0;
}

} // namespace qv
