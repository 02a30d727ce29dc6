// The readable and hexadecimal value codings of the options file: decoding reads only its
// input (the sanitizer watches), and encoding then decoding gives the input back.
#include <cstdlib>

#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefText.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy: a read one past the end is a heap overflow the sanitizer reports.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    (void)PrefHexDecode(bytes);
    (void)HexDecodeStr(bytes);
    (void)HexStrToInt(bytes);
    if (PrefHexDecode(PrefHexEncode(bytes)) != bytes) std::abort();
    if (HexDecodeStr(HexEncodeStr(bytes)) != bytes) std::abort();
    // The readable form falls back to hexadecimal for values it could not give back.
    if (HexDecodeStr(DaEncodeStr(bytes)) != bytes) std::abort();
    if (bytes.find('\x0b') == std::string::npos && bytes.find('\x0e') == std::string::npos &&
        PrefHexDecode(PrefDaEncode(bytes)) != bytes)
        std::abort();
    const std::wstring w = PrefUtf8Decode(bytes);
    if (PrefIsValidUtf8(bytes) && PrefUtf8Encode(w) != bytes) std::abort();
    return 0;
}

} // namespace qv
