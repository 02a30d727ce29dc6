#include <gtest/gtest.h>

#include "foundation/TextCodec.h"
#include "ui/synedit/TextModel.h"

namespace qv {

using namespace synedit;

namespace {

// Walks every unit offset of the text in UTF-16 and checks the index against it: the byte
// found must hold exactly the text before the offset (rounded out of a pair), and the way
// back must give the same offset.
void CheckAgainstUtf16(const std::string& utf8) {
    const TTextModel doc(utf8);
    const std::u16string w = Utf8ToUtf16(utf8);
    ASSERT_EQ(TotalUnits(doc), std::ptrdiff_t(w.size()));
    for (std::ptrdiff_t u = 0; u <= std::ptrdiff_t(w.size()); ++u) {
        const bool midPair =
            u > 0 && u < std::ptrdiff_t(w.size()) && w[std::size_t(u)] >= 0xDC00 && w[std::size_t(u)] <= 0xDFFF;
        const std::ptrdiff_t want = midPair ? u - 1 : u;
        const std::ptrdiff_t b = ByteFromUnits(doc, u);
        ASSERT_EQ(Utf8ToUtf16(utf8.substr(0, std::size_t(b))), w.substr(0, std::size_t(want))) << "unit " << u;
        ASSERT_EQ(UnitsFromByte(doc, b), want) << "unit " << u;
    }
}

// The line table as an edit control counts it: the start of each line in units.
std::vector<std::ptrdiff_t> LineUnits(const TTextModel& doc) {
    std::vector<std::ptrdiff_t> v;
    for (int i = 0; i < doc.LineCount(); ++i) v.push_back(doc.LineStartUnit(i));
    return v;
}

} // namespace

TEST(Utf16Index, MapsEveryOffsetOfMixedText) {
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"ascii", "select a\r\nfrom t;\r\n"},
        {"cjk", "select \xE5\x90\x8D\xE5\x89\x8D from \xE8\xA1\xA8\r\n"},
        {"surrogate pairs", "x\xF0\x9F\x98\x80y\r\n\xF0\x9D\x84\x9E\xF0\x9D\x84\x9E"},
        {"empty lines", "\r\n\r\n\n\r\r\n"},
        {"cr only", "a\rb\rc"},
        {"lf only", "a\nb\n"},
        {"invalid bytes", "a\xFF\xC3(b\xED\xA0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckAgainstUtf16(c.text);
    }
}

// Each byte of a malformed sequence is one unit of its own (a replacement character), as an edit
// control given the same bytes counts them; a well-formed neighbour of each is one character.
TEST(Utf16Index, EveryByteOfAMalformedSequenceIsOneUnit) {
    struct Case {
        const char* name;
        std::string text;
        std::ptrdiff_t units;
    };
    const Case cases[] = {
        {"overlong two-byte C0", "a\xC0\x80z", 4},         {"overlong two-byte C1", "a\xC1\xBFz", 4},
        {"smallest two-byte C2", "a\xC2\x80z", 3},         {"overlong three-byte", "a\xE0\x9F\xBFz", 5},
        {"smallest three-byte", "a\xE0\xA0\x80z", 3},      {"encoded surrogate", "a\xED\xA0\x80z", 5},
        {"largest below surrogates", "a\xED\x9F\xBFz", 3}, {"overlong four-byte", "a\xF0\x8F\xBF\xBFz", 6},
        {"smallest four-byte", "a\xF0\x90\x80\x80z", 4},   {"beyond U+10FFFF", "a\xF4\x90\x80\x80z", 6},
        {"largest four-byte", "a\xF4\x8F\xBF\xBFz", 4},    {"lead F5", "a\xF5\x80\x80\x80z", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TTextModel doc(c.text);
        EXPECT_EQ(TotalUnits(doc), c.units);
        // The last character is the "z": its unit starts at its byte.
        EXPECT_EQ(UnitsFromByte(doc, std::ptrdiff_t(c.text.size()) - 1), c.units - 1);
        EXPECT_EQ(ByteFromUnits(doc, c.units - 1), std::ptrdiff_t(c.text.size()) - 1);
    }
}

TEST(Utf16Index, LineEndsCountAsTheirUnits) {
    struct Case {
        const char* text;
        std::vector<std::ptrdiff_t> starts;
    };
    const Case cases[] = {
        {"ab\r\ncd", {0, 4}},     // CR LF is two units in one line end
        {"ab\ncd\rx", {0, 3, 6}}, // LF and CR alone end lines too
        {"\r\n\r\n", {0, 2, 4}},  // the line after the last end exists and is empty
        {"\xE5\x90\x8D\r\n\xF0\x9F\x98\x80\r\nz", {0, 3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TTextModel doc(c.text);
        EXPECT_EQ(LineUnits(doc), c.starts);
    }
}

TEST(Utf16Index, LongLineAndEdits) {
    // A 70,000-character line of CJK and pairs between short lines: offsets far into it.
    std::string line;
    for (int i = 0; i < 35000; ++i) line += (i % 7 == 0) ? "\xF0\x9F\x98\x80" : "\xE5\x90\x8D";
    std::string text = "a\r\n" + line + "\r\nb";
    TTextModel doc(text);
    const std::u16string w = Utf8ToUtf16(text);
    for (std::ptrdiff_t u : {std::ptrdiff_t(3), std::ptrdiff_t(4), std::ptrdiff_t(5), std::ptrdiff_t(30001),
                             std::ptrdiff_t(39999), std::ptrdiff_t(w.size()) - 3, std::ptrdiff_t(w.size())}) {
        SCOPED_TRACE(u);
        const bool midPair = u < std::ptrdiff_t(w.size()) && w[std::size_t(u)] >= 0xDC00 && w[std::size_t(u)] <= 0xDFFF;
        const std::ptrdiff_t want = midPair ? u - 1 : u;
        const std::ptrdiff_t b = ByteFromUnits(doc, u);
        EXPECT_EQ(EncodeUtf8(w.substr(0, std::size_t(want))), text.substr(0, std::size_t(b)));
        EXPECT_EQ(UnitsFromByte(doc, b), want);
    }
    EXPECT_EQ(doc.LineStartUnit(2) - doc.LineStartUnit(1), std::ptrdiff_t(Utf8ToUtf16(line).size()) + 2);

    // Edits keep the table right; an insertion inside a character lands before it.
    doc.Insert(4, "x"); // byte 4 is inside the first CJK character of line 1
    EXPECT_EQ(doc.Text().substr(3, 4), "x\xF0\x9F\x98");
    doc.Delete(0, 3);
    EXPECT_EQ(doc.LineCount(), 2);
    EXPECT_EQ(doc.LineStartUnit(1), std::ptrdiff_t(Utf8ToUtf16(line).size()) + 3);
}

} // namespace qv
