// The preference tree loading a whole options file (text form, or XML by the file's
// extension) from disk, as the engine does at start.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "foundation/prefs/PrefsRoot.h"
#include "fuzz/FuzzInput.h"

#include <filesystem>

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool xml = size && data[0] == '<';
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // One scratch folder per fuzzing process, removed when the process ends.
    static const struct TScratch {
        std::string dir =
            (std::filesystem::temp_directory_path() / ("qv-fuzz-prefs-" + std::to_string(getpid()))).string();
        TScratch() { std::filesystem::create_directories(dir); }
        ~TScratch() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } scratch;
    const std::string& dir = scratch.dir;
    const std::string file = dir + (xml ? "/o.xml" : "/o.qvs");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    try {
        TPrefsRoot root(std::wstring(file.begin(), file.end()));
        root.Load();
    } catch (const std::exception&) {}
    return 0;
}

} // namespace qv
