/*
 * Saves a style set to a file in the temp directory and reads it back, then feeds the loader
 * damaged text and checks the error message along with the set's contents. Both tests go through
 * real files, so saving, parsing and line counting are exercised together. The second test relies
 * on a failed load throwing EStyleFile and leaving the set as it was before the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "ui/synedit/StyleFile.h"

namespace qv {

namespace fs = std::filesystem;

TEST(StyleFile, RoundTripsThroughAFile) {
    TStyleSet set;
    set.Put({L"Keyword", 0x0000FF, 0xFFFFFF, true, false, L"Courier New", 10});
    set.Put({L"Comment", 0x008000, 0xF0F0F0, false, true, L"", 0});
    set.Put({L"Keyword", 0x000080, 0xFFFFFF, true, false, L"", 0}); // replaces, keeps the order
    const fs::path file = fs::temp_directory_path() / "qv_styles_roundtrip.clr";
    set.SaveFile(file);
    TStyleSet back;
    back.LoadFile(file);
    EXPECT_EQ(back.Styles(), set.Styles());
    ASSERT_EQ(back.Styles().size(), 2u);
    EXPECT_EQ(back.Styles()[0].fore, 0x000080u);
    // The += appends to a temporary copy of the path, giving qv_styles_roundtrip.clr.tmp; no such
    // file may remain beside the saved one.
    EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));
    fs::remove(file);
}

TEST(StyleFile, MalformedFilesNameTheFaultAndChangeNothing) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"[Keyword]\nFore=#00FF\n", "line 4: colour '#00FF' is not #RRGGBB"},
        {"[Keyword]\nBold=yes\n", "line 4: 'yes' is not 0 or 1"},
        {"[Keywords]\n", "line 3: unknown style 'Keywords'"},
        {"[Keyword]\nFore #000000\n", "line 4: expected Key=Value"},
        {"[Keyword]\n[Keyword]\n", "line 4: style 'Keyword' appears twice"},
        {"[Keyword]\nSize=0\n", "line 4: size '0' is not between 1 and 200"},
        {"[Keyword]\nSize=99999999999\n", "line 4: size '99999999999' is not a number of points"},
        {"[Keyword]\nColour=#000000\n", "line 4: unknown key 'Colour'"},
        {"[Keyword\n", "line 3: section without ']'"},
        {"[Keyword]\nFont=\xFF\n", "not UTF-8"},
    };
    const fs::path file = fs::temp_directory_path() / "qv_styles_bad.clr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStyleSet set;
        set.Put({L"String", 0xA31515});
        std::ofstream(file, std::ios::binary) << "[Comment]\nFore=#008000\n" << c.text;
        try {
            set.LoadFile(file);
            ADD_FAILURE() << "no error";
        } catch (const EStyleFile& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // A loader that stored sections as it read them would leave Comment in the set too.
        ASSERT_EQ(set.Styles().size(), 1u); // the old settings stay
        EXPECT_EQ(set.Styles()[0].name, L"String");
    }
    TStyleSet set;
    std::ofstream(file, std::ios::binary) << "Fore=#000000\n";
    try {
        set.LoadFile(file);
        ADD_FAILURE() << "no error";
    } catch (const EStyleFile& e) {
        EXPECT_NE(std::string(e.what()).find("line 1: value before the first [style]"), std::string::npos) << e.what();
    }
    fs::remove(file);
    EXPECT_THROW(set.LoadFile(file), EStyleFile); // a missing file is an error the caller may ignore
}

} // namespace qv
