// The compact form: every fixture goes text -> compact -> text unchanged in meaning; the
// resource header is written and skipped as the platform does; damaged streams are refused.
// Where fpc is installed, Free Pascal's ObjectTextToBinary and ObjectBinaryToText are the
// oracle: our compact stream is its text's, and its compact stream reads as ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ui/dfm/FormBinary.h"
#include "ui/dfm/FormText.h"
#include "ui/dfm/FormTextTree.h"

namespace qv {
namespace {

namespace fsys = std::filesystem;

// Converts form text to the compact stream and back and compares the results after Normal has
// brought them to one layout. One text with many kinds of value serves the tests throughout,
// joined by the fixture files where real forms matter. Other tests patch the resource header, cut
// streams short and build small streams by hand to see that each is refused with EFormTextError.
// When QV_FPC is defined, an external converter is built and run, and streams are exchanged with
// it through temporary files.
std::string ReadBytes(const fsys::path& p) {
    std::ifstream f(p, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened gives an
    // empty string, not an error.
    return std::string(std::istreambuf_iterator<char>(f), {});
}
std::wstring ReadText(const fsys::path& p) {
    std::string b = ReadBytes(p);
    return FormStreamText(reinterpret_cast<const uint8_t*>(b.data()), b.size());
}
// Texts are compared by what they say: parsed and written by one writer.
std::wstring Normal(const std::wstring& text) { return WriteFormTree(ParseFormText(text)); }

// Directory order is unspecified; sorting keeps the cases, and the numbers used to trace them, the
// same from run to run.
std::vector<fsys::path> Fixtures() {
    std::vector<fsys::path> r;
    for (auto& e : fsys::directory_iterator(fsys::path(QV_TEST_DATA_DIR)))
        if (e.path().extension() == ".dfm") r.push_back(e.path());
    std::sort(r.begin(), r.end());
    return r;
}

// These texts are parsed but never applied to components, so the classes and properties need not
// exist. The four integers need 8, 16, 32 and 64 bits in turn, and the values cover each kind a
// parsed value can have.
const wchar_t* kAllValues =
    L"object Form1: TSomeForm\r\n"
    L"  Caption = 'Caf'#233' '#1046#1078\r\n"
    L"  Long = 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +\r\n"
    L"    'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb' +\r\n"
    L"    'cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc'\r\n"
    L"  Small = -5\r\n  Mid = 1000\r\n  Big = 100000\r\n  Huge = 10000000000\r\n"
    L"  Ratio = 1.25\r\n  Tiny = 0.001\r\n"
    L"  Visible = True\r\n  Enabled = False\r\n  Align = alClient\r\n  Ref = nil\r\n"
    L"  Anchors = [akLeft, akTop]\r\n  None = []\r\n"
    L"  Items.Strings = (\r\n    'one'\r\n    'two')\r\n"
    L"  Data = {\r\n    00FF10}\r\n"
    L"  Empty = {}\r\n"
    L"  Columns = <\r\n    item\r\n      Width = 10\r\n    end\r\n    item\r\n      Caption = 'x'\r\n    end>\r\n"
    L"  OnClick = Form1Click\r\n"
    L"  object Panel1: TPanel\r\n    object Edit1: TEdit\r\n      Text = 'in'\r\n    end\r\n  end\r\n"
    L"end\r\n";

TEST(FormBinary, TextGoesToTheCompactFormAndBackUnchangedInMeaning) {
    std::vector<std::wstring> texts{kAllValues};
    for (const fsys::path& p : Fixtures()) texts.push_back(ReadText(p));
    for (const std::wstring& t : texts) {
        // Names the failing text by its first 40 characters, or by all of it if it is shorter.
        SCOPED_TRACE(std::string(t.begin(), t.begin() + std::min<std::size_t>(40, t.size())));
        std::vector<uint8_t> bin = FormTextToBinary(t);
        ASSERT_EQ(std::string(bin.begin(), bin.begin() + 4), "TPF0");
        EXPECT_EQ(FormStreamKind(bin.data(), bin.size()), fskCompact);
        // Compared with the normalised text, not with t itself, since a fixture may be laid out
        // differently from what the writer produces.
        EXPECT_EQ(FormBinaryToText(bin.data(), bin.size()), Normal(t));
        EXPECT_NO_THROW(ParseFormText(Normal(t))) << "the text written reads back";
    }
}

TEST(FormBinary, TheResourceHeaderIsThePlatformsAndIsSkippedOnRead) {
    std::vector<uint8_t> out;
    // The size is not known yet, so the call returns the position that FixFormResourceSize fills
    // in. That must wait until the stream has been appended.
    std::size_t at = WriteFormResourceHeader(out, L"TfrmEdit");
    std::vector<uint8_t> bin = FormTextToBinary(kAllValues);
    out.insert(out.end(), bin.begin(), bin.end());
    FixFormResourceSize(out, at);
    // Fourteen bytes: FF and a two-byte type of 10, the name in upper case with its closing zero,
    // then two bytes of flags. The four-byte size follows, which is why the stream starts at 18.
    const uint8_t head[] = {0xFF, 0x0A, 0x00, 'T', 'F', 'R', 'M', 'E', 'D', 'I', 'T', 0x00, 0x30, 0x10};
    ASSERT_GE(out.size(), sizeof head + 4);
    EXPECT_TRUE(std::equal(head, head + sizeof head, out.begin()));
    // Little-endian, and it counts the stream without the header. The top byte is cast first
    // because shifting a promoted int by 24 could run into its sign bit.
    uint32_t size = out[14] | (out[15] << 8) | (out[16] << 16) | (uint32_t(out[17]) << 24);
    EXPECT_EQ(size, bin.size());
    EXPECT_EQ(SkipFormResourceHeader(out.data(), out.size()), 18u);
    EXPECT_EQ(FormStreamKind(out.data(), out.size()), fskCompact);
    // a compact stream without a header, or a header of another type, is no form resource
    EXPECT_THROW(SkipFormResourceHeader(bin.data(), bin.size()), EFormTextError);
    std::vector<uint8_t> other = out;
    // Changes the low byte of the resource type from 10 to 3 and leaves the rest of the header
    // intact.
    other[1] = 3;
    EXPECT_THROW(SkipFormResourceHeader(other.data(), other.size()), EFormTextError);
    const uint8_t text[] = "object F: TForm\r\nend\r\n";
    // One less than the array's size, to leave out the literal's terminating zero.
    EXPECT_EQ(FormStreamKind(text, sizeof text - 1), fskText);
    const uint8_t junk[] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(FormStreamKind(junk, 4), fskUnknown);
}

TEST(FormBinary, DamagedCompactStreamsAreRefusedNeverReadPastTheirEnd) {
    std::vector<uint8_t> bin = FormTextToBinary(kAllValues);
    // Tries each proper prefix, from no bytes up to one short of the whole. An exception of
    // another type would escape the catch and fail the test.
    for (std::size_t n = 0; n < bin.size(); ++n) {
        try {
            DecodeFormBinary(bin.data(), n);
            ADD_FAILURE() << "a stream cut at " << n << " was read";
        } catch (const EFormTextError&) {}
    }
    std::vector<uint8_t> bad = bin;
    bad[4 + 1 + 9 + 1 + 5 + 1 + 8] = 0x7E; // an unknown value type in place of Caption's
    EXPECT_THROW(DecodeFormBinary(bad.data(), bad.size()), EFormTextError);
    // Streams whole to their end whose names or numbers no form text can hold.
    auto name = [](const std::string& n) { return char(n.size()) + n; };
    // Builds a stream with one object: signature, class name, object name, properties, then one
    // zero byte to end the properties and one to end the children. Names are a length byte
    // followed by the characters.
    auto stream = [&](const std::string& cls, const std::string& obj, const std::string& props) {
        // The zeros come from the count constructor, because a literal of zeros would be taken as
        // an empty string.
        const std::string b = "TPF0" + name(cls) + name(obj) + props + std::string(2, '\0');
        return std::vector<uint8_t>(b.begin(), b.end());
    };
    auto ident = [&](const std::string& prop, const std::string& value) {
        return name(prop) + char(vaIdent) + name(value);
    };
    // These streams are complete in structure, so a refusal has to come from checking the content.
    // The last one holds a ten-byte extended number with exponent bits 0x7FFE: finite in that
    // format, but far above the largest double.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } damaged[] = {
        {"a class name with a blank", stream("TF orm", "F", "")},
        {"a component name starting with a digit", stream("TForm", "1F", "")},
        {"a property named end", stream("TForm", "F", ident("end", "x"))},
        {"a property named object", stream("TForm", "F", ident("Object", "x"))},
        {"a property name ending in a dot", stream("TForm", "F", ident("a.", "x"))},
        {"an identifier value with a minus", stream("TForm", "F", ident("a", "a-b"))},
        {"a set member with a quote", stream("TForm", "F", name("a") + char(vaSet) + name("a'") + '\0')},
        {"an extended number beyond a double",
         stream("TForm", "F", name("a") + char(vaExtended) + std::string(8, '\xff') + "\xfe\x7f")},
    };
    // The counterpart to the damaged streams: the same builders with acceptable content must be
    // read, which shows that the frame itself is not what gets refused. A dot inside an identifier
    // value is allowed.
    const std::vector<uint8_t> sound = stream("TForm", "F", ident("a", "a.b"));
    EXPECT_EQ(FormBinaryToText(sound.data(), sound.size()), L"object F: TForm\r\n  a = a.b\r\nend\r\n");
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        EXPECT_THROW(DecodeFormBinary(d.bytes.data(), d.bytes.size()), EFormTextError);
    }
}

#if defined(QV_FPC)
std::string Fpc(const std::string& args) { return std::string(QV_FPC) + " " + args; }

TEST(FormBinary, FreePascalsConvertersAgreeWithOurs) {
    // The process id keeps test runs going on at the same time out of each other's files.
    fsys::path tmp = fsys::temp_directory_path() / ("qv_dfm_" + std::to_string(::getpid()));
    fsys::create_directories(tmp);
    std::string conv = (tmp / "dfmconv").string();
    // Builds the converter first; without it the comparisons below could not run, so a failure
    // ends the test here. The build's output goes to a log beside the program.
    ASSERT_EQ(
        std::system(
            Fpc("-O1 -FE" + tmp.string() + " -o" + conv + " " + QV_DFMCONV_SRC + " > " + conv + ".log 2>&1").c_str()),
        0);
    std::vector<std::wstring> texts{kAllValues};
    for (const fsys::path& p : Fixtures()) texts.push_back(ReadText(p));
    int n = 0;
    for (const std::wstring& t : texts) {
        SCOPED_TRACE(n);
        std::string base = (tmp / ("f" + std::to_string(n++))).string();
        std::vector<uint8_t> ours = FormTextToBinary(t);
        {
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete before the converter opens it.
            std::ofstream(base + ".bin", std::ios::binary)
                .write(reinterpret_cast<const char*>(ours.data()), std::streamsize(ours.size()));
            std::string u;
            // The writer already spells other characters in strings as codes, so the question mark
            // can only replace one outside a string, such as in a name.
            for (wchar_t c : Normal(t)) u += c < 128 ? char(c) : '?';
            std::ofstream(base + ".txt", std::ios::binary) << u;
        }
        // our compact stream, as Free Pascal reads it
        ASSERT_EQ(std::system((conv + " totext " + base + ".bin " + base + ".fpc.txt").c_str()), 0);
        // Both sides are normalised, so differences in layout between the two converters do not
        // count.
        EXPECT_EQ(Normal(ReadText(base + ".fpc.txt")), Normal(t));
        // Free Pascal's compact stream of the text, as we read it
        ASSERT_EQ(std::system((conv + " tobin " + base + ".txt " + base + ".fpc.bin").c_str()), 0);
        std::string fb = ReadBytes(base + ".fpc.bin");
        EXPECT_EQ(FormBinaryToText(reinterpret_cast<const uint8_t*>(fb.data()), fb.size()), Normal(t));
    }
    // Reached only if no ASSERT ended the test early; after such a failure the directory stays,
    // with the log and the files of the failing case.
    fsys::remove_all(tmp);
}
#endif

} // namespace
} // namespace qv
