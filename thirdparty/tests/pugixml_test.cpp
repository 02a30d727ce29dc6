// The XML form of the options file goes through pugixml: non-Latin text must survive a
// write and a read back in UTF-8.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

TEST(PugiXml, RoundTripsUtf8TextAndAttributes) {
    pugi::xml_document doc;
    auto node = doc.append_child("pref");
    node.append_attribute("caption") = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80";
    node.text() = "a < b & \"c\"";
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);

    pugi::xml_document back;
    ASSERT_TRUE(back.load_string(out.str().c_str()));
    EXPECT_STREQ(back.child("pref").attribute("caption").value(),
                 "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x98\x80");
    EXPECT_STREQ(back.child("pref").text().get(), "a < b & \"c\"");
}
