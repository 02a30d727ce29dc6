/*
 * Runs the address finder over short texts and compares both the stretch it matched and the target
 * it would open.
 */
#include "ui/synedit/UrlFinder.h"

#include <gtest/gtest.h>

namespace qv {

TEST(UrlFinder, TheFourKindsOfAddressWithWhatEachOpens) {
    struct Case {
        const char* text;
        std::vector<std::string> found; // "matched text|target"
    } cases[] = {
        {"see https://user:pw@example.com:8443/a/b?x=1&y=2#top.",
         {"https://user:pw@example.com:8443/a/b?x=1&y=2#top|https://user:pw@example.com:8443/a/b?x=1&y=2#top"}},
        {"-- (docs at www.example.org/wiki_(SQL)), ok",
         {"www.example.org/wiki_(SQL)|http://www.example.org/wiki_(SQL)"}},
        {"FTP://files.example.net/pub", {"FTP://files.example.net/pub|FTP://files.example.net/pub"}},
        {"write mailto:dba@example.com or ops.team+sql@mail.example.co.uk;",
         {"mailto:dba@example.com|mailto:dba@example.com",
          "ops.team+sql@mail.example.co.uk|mailto:ops.team+sql@mail.example.co.uk"}},
        {"select a@b, x.www.y, http://, www., user@host, 'a'@'b.cd'", {}},
        {"xhttp://example.com nowww.example.com", {}},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        std::vector<std::string> got;
        for (const TUrlMatch& m : FindUrls(text)) got.push_back(text.substr(m.pos, m.len) + "|" + m.target);
        // Comparing whole lists also catches extra matches and a wrong order.
        EXPECT_EQ(got, c.found) << c.text;
    }
}

} // namespace qv
