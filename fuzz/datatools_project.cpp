// The data tools' project files: any bytes load, are refused as another kind of file, or are
// refused as damaged; a damaged file stays on disk byte for byte and whole in its ".bad" copy,
// and the project keeps what it held. A project that loads saves to a file that loads and
// saves to the same bytes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "datatools/DgProject.h"
#include "fuzz/FuzzInput.h"

namespace qv {

namespace {

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct TDirGone {
    std::filesystem::path dir;
    ~TDirGone() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_fuzz_dgproject_" + std::to_string(::getpid()));
    static TDirGone gone{dir};
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A leading control byte chooses the other kind of project; text starts as it stands.
    const bool import = size && data[0] < 0x20 && (data[0] & 1);
    if (size && data[0] < 0x20) ++data, --size;
    const wchar_t* target = import ? L"XML Import" : L"Test Data Generator";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto file = dir / "p.datagen", bad = dir / "p.datagen.bad";
    std::ofstream(file, std::ios::binary) << bytes;
    TdgProject p;
    p.commitRows = 4321; // what a refused file must leave as it was
    std::wstring error;
    try {
        if (!p.LoadFromFile(file.wstring(), target, &error)) {
            if (error.empty() || p.commitRows != 4321 || Bytes(file) != bytes) std::abort();
            return 0;
        }
    } catch (const std::runtime_error&) {
        if (p.commitRows != 4321 || Bytes(file) != bytes) std::abort();
        if (!std::filesystem::exists(bad) || Bytes(bad) != bytes) std::abort();
        return 0;
    }
    if (Bytes(file) != bytes) std::abort();
    const auto once = dir / "once.datagen", twice = dir / "twice.datagen";
    p.SaveToFile(once.wstring(), target);
    TdgProject back;
    try {
        if (!back.LoadFromFile(once.wstring(), target, &error)) std::abort();
    } catch (const std::runtime_error&) {
        std::abort(); // what was saved must load
    }
    back.SaveToFile(twice.wstring(), target);
    if (Bytes(twice) != Bytes(once)) std::abort();
    return 0;
}

} // namespace qv
