// The explorer's linked-files list as a file: any bytes load (or stay unloaded) without a fault,
// and a list that loads and saves reads back to the same links.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "explorer/FileAssoc.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_fuzz_links_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto list = dir / "qvDBEFiles.lst";
    std::filesystem::remove(list);
    {
        std::ofstream out(list, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    TFileAssocManager m(list);
    if (!m.Load()) return 0;
    const std::wstring key = FileAssocKey(10, L"a=b%3D", L"x");
    m.Add(key, L"/no/such/folder/f.sql");
    if (!m.Save()) return 0;
    TFileAssocManager back(list);
    if (back.Files(key) != m.Files(key)) std::abort();
    return 0;
}

} // namespace qv
