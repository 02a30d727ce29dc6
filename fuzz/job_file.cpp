// The command-line utility's input: arguments (split at NUL bytes) and a ".qvc" job file. No
// password ever reaches the command text from an argument, whatever the argument holds.
#include <cstdlib>

#include "foundation/TextCodec.h"
#include "fuzz/FuzzInput.h"
#include "server/QvCmdArgs.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    std::vector<std::wstring> args;
    while (!in.Empty() && args.size() < 16) args.push_back(TFuzzInput::Text(in.Part(), false));
    const TQvCmdArgs a = ParseQvCmdArgs(args);
    // Every line of the command text is name=value; no name is a password's.
    for (size_t from = 0; from < a.text.size();) {
        const size_t to = a.text.find(L"\r\n", from);
        if (to == std::wstring::npos) std::abort(); // every line ends with CR LF
        const std::wstring line = a.text.substr(from, to - from);
        if (line.find_first_of(L"\r\n") != std::wstring::npos) std::abort();
        std::wstring name = line.substr(0, line.find(L'='));
        while (!name.empty() && name.back() <= L' ') name.pop_back();
        while (!name.empty() && name.front() <= L' ') name.erase(0, 1);
        if (IsSecretParamName(name)) std::abort();
        from = to + 2;
    }
    for (const std::wstring& arg : args) {
        const std::string job = EncodeUtf8(arg);
        (void)JobTextProblem(DecodeUtf8(JobFileBytes(job)));
    }
    return 0;
}

} // namespace qv
