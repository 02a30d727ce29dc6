// The task list's store and scan index as files: any bytes open (or are refused with
// ETaskStore) without a fault; reading never changes the store: it stays byte for byte, or a
// damaged one is kept aside as its ".bad" copy; an index that loads saves to one that loads to
// the same lines.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "aids/tasklist/TaskStore.h"
#include "fuzz/FuzzInput.h"

namespace qv {

namespace {

std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Put(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_fuzz_taskstore_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string in(reinterpret_cast<const char*>(data), size);
    const auto store = dir / kTaskStoreFile, bad = dir / (std::wstring(kTaskStoreFile) + L".bad");
    Put(store, in);
    try {
        TTaskStore s(TTaskStore::tmRead, dir.wstring() + L"/");
        s.Section("files");
    } catch (const ETaskStore&) {}
    if (Bytes(store) != in && Bytes(bad) != in) std::abort(); // the user's tasks are somewhere
    const auto index = dir / kFileIndexFile;
    Put(index, in);
    TFileIndex ix;
    if (!ix.Load(index.wstring())) return 0;
    const auto again = dir / L"again.sfl";
    try {
        ix.Save(again.wstring());
    } catch (const ETaskStore&) {
        return 0;
    }
    TFileIndex back;
    if (!back.Load(again.wstring()) || back.Count() != ix.Count()) std::abort();
    for (int i = 0; i < ix.Count(); ++i)
        if (back[i].text != ix[i].text) std::abort();
    return 0;
}

} // namespace qv
