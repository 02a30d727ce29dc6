// The value-type parsers: ISO and display date-times, intervals, and bit strings (a string
// that parses gives the same bits back).
#include <cstdlib>
#include <vector>

#include "db/DbValues.h"
#include "fuzz/FuzzInput.h"

namespace qv {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const std::string bytes = in.RestBytes();
    const std::wstring text = TFuzzInput::Text(bytes, choice & 0x80);
    try {
        switch (choice % 4) {
            case 0: {
                TSQLDateTime dt = IsoToSQLDateTime(text);
                (void)SQLDateTimeToIso(dt);
                (void)dt.ToString();
                (void)dt.ToDateTime();
                break;
            }
            case 1: {
                TSQLDateTime dt;
                dt.dtType = TSQLDateTimeParts(choice >> 2);
                dt.FromString(text);
                (void)dt.ToString();
                break;
            }
            case 2: {
                TSQLInterval iv;
                StrToInterval(iv, text);
                for (int style = 0; style < 3; ++style) (void)IntervalToStr(iv, style);
                (void)IntervalToText(iv);
                (void)IntervalToFloat(iv);
                break;
            }
            default: {
                const int byteCount = 1 + (choice >> 2) % 16;
                std::vector<uint8_t> bits(static_cast<size_t>(byteCount));
                StrToBits(bytes, bits.data(), byteCount, byteCount * 8);
                (void)BitsToStr(bits.data(), byteCount, byteCount * 8);
                break;
            }
        }
    } catch (const std::exception&) { // errors are exceptions; a time past a day does not encode
    }
    return 0;
}

} // namespace qv
