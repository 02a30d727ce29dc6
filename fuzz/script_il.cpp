// The script engine's readers of outside input: IL (a compiled unit from the extensions data
// file) is loaded and verified or refused with a message, never followed past its end or
// into a bad index; source text compiles or is refused with a position, and what compiles
// writes IL that loads again. Nothing else may escape and nothing may leak.
#include <cstdlib>
#include <cstring>
#include <string>

#include "script/Script.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TfsScript* host = [] {
        auto* h = new TfsScript(&fsGlobalUnit());
        h->AddMethod(L"function HostValue(x: Integer): Integer",
                     [](TfsCall& c) { return fs::TValue::Int(c.IntArg(0)); });
        h->AddVariable(L"HostVar", L"string", fs::TValue::Str(L"v"));
        return h;
    }();
    if (size >= 4 && std::memcmp(data, "QVIL", 4) == 0) {
        TfsScript s(host);
        if (!s.LoadIL(data, size) && s.ErrorMsg.empty()) std::abort();
        return 0;
    }
    // source: every unit a script may name is refused, so that compiling stays inside this text
    TfsScript s(host);
    s.OnGetUnit = [](TfsScript&, const std::wstring& n, std::wstring&) { throw fs::EScriptError(L"no unit " + n); };
    s.Lines = fs::FromU(fs::Utf8ToU(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (!s.Compile()) {
        if (s.ErrorMsg.empty() || s.ErrorPos.find(L':') == std::wstring::npos) std::abort();
        return 0;
    }
    std::vector<uint8_t> il = s.SaveIL();
    TfsScript back(host);
    if (!back.LoadIL(il.data(), il.size())) std::abort();
    if (back.SaveIL() != il) std::abort();
    return 0;
}

} // namespace qv
