// The task list's parser over one SQL text: the task comments and bookmarks it finds are written
// to a task store in a scratch folder, which then reads.
#include <filesystem>
#include <string>
#include <unistd.h>

#include "aids/tasklist/TaskParser.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("qv_fuzz_tasks_" + std::to_string(::getpid()));
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    TTextSource src(TFuzzInput::Text(in.RestBytes(), choice & 0x80));
    try {
        ParseTaskSource(src, L"/fuzz/a.sql", L"20260101 000000", choice & 1 ? 0 : 9, dir.wstring() + L"/");
        TTextSource again(L"-- TODO: again\n");
        ParseTaskSource(again, L"/fuzz/a.sql", L"20260101 000001", choice & 1 ? 0 : 9, dir.wstring() + L"/");
    } catch (const std::exception&) {}
    return 0;
}

} // namespace qv
