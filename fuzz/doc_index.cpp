// The document manager's index file: any bytes open (or are left alone) without a fault, and
// no bytes are lost: a file that is not an index is left byte for byte as it was, with its
// ".bad" copy beside it, an index is read and written back with every document it held.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "docmng/DocIndex.h"
#include "foundation/TextRules.h"
#include "fuzz/FuzzInput.h"

namespace qv {

namespace {

// The lock of a single process.
class TFreeLock : public IIndexLock {
public:
    bool Acquire(unsigned) override { return true; }
    void Release() override {}
};

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t Documents(const pugi::xml_node& apps) {
    size_t n = 0;
    for (pugi::xml_node app : apps.children("app"))
        n += size_t(std::distance(app.children("document").begin(), app.children("document").end()));
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_fuzz_docindex_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "qvDocMng.xml", bad = dir / "qvDocMng.xml.bad";
    std::filesystem::remove(file);
    std::filesystem::remove(bad);
    const std::string in(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out << in;
    }
    pugi::xml_document before;
    const bool isIndex =
        before.load_buffer(in.data(), in.size()) && std::string_view(before.document_element().name()) == "apps";
    TDocIndex ix(file.wstring(), L"host", std::make_unique<TFreeLock>());
    if (!ix.OpenIndex()) return 0;
    ix.FindDocNode(L"c:\\a.sql");
    ix.CloseIndex();
    if (!isIndex) {
        // A damaged index is left as it was (nothing changed), with a copy beside it.
        if (Bytes(bad) != in || Bytes(file) != in) std::abort();
        return 0;
    }
    if (std::filesystem::exists(bad)) std::abort();
    pugi::xml_document after;
    const std::string out = Bytes(file);
    if (!after.load_buffer(out.data(), out.size())) std::abort();
    if (Documents(after.document_element()) != Documents(before.document_element())) std::abort();
    return 0;
}

} // namespace qv
