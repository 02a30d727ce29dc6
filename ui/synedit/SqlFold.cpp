/*
 * Works out how one line changes the fold depth by walking its bytes beside their styles. The
 * caller feeds commentAfter of one line in as commentBefore of the next.
 */
#include "ui/synedit/SqlFold.h"

#include "foundation/TextRules.h"
#include "ui/synedit/SqlLexer.h"

namespace qv {

namespace {} // namespace

int SqlFoldDelta(std::string_view t, const uint8_t* styles, bool commentBefore, bool& commentAfter) {
    int delta = 0;
    // Without a line break find_first_of gives npos, which min turns into the length of the text.
    const std::size_t lineEnd = std::min(t.find_first_of("\r\n"), t.size());
    bool inBlock = commentBefore;
    std::size_t i = 0;
    while (i < lineEnd) {
        if (inBlock) {
            const std::size_t close = t.substr(0, lineEnd).find("*/", i);
            if (close == std::string_view::npos) break;
            inBlock = false;
            --delta; // the comment opened on an earlier line ends here
            i = close + 2;
            continue;
        }
        const uint8_t st = styles[i];
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (st == ssComment) {
            if (t.substr(i, 2) == "/*") {
                const std::size_t close = t.substr(0, lineEnd).find("*/", i + 2);
                if (close == std::string_view::npos) {
                    inBlock = true;
                    ++delta;
                    break;
                }
                // A comment that opens and closes on the same line changes nothing.
                i = close + 2;
            } else {
                break; // a line comment: the rest of the line
            }
            continue;
        }
        if (st == ssKeyword && (i == 0 || !IsUtf8WordByte(static_cast<unsigned char>(t[i - 1])))) {
            std::size_t e = i;
            while (e < lineEnd && IsUtf8WordByte(static_cast<unsigned char>(t[e]))) ++e;
            const std::string_view w = t.substr(i, e - i);
            if (EqualAsciiText(w, "BEGIN") || EqualAsciiText(w, "CASE"))
                ++delta;
            else if (EqualAsciiText(w, "END"))
                --delta;
            // Moves on by at least one byte, even when a keyword-styled byte is not a word byte
            // and w is empty.
            i = std::max(e, i + 1);
            continue;
        }
        if (st != ssString && st != ssIdentifier) {
            if (c == '(')
                ++delta;
            else if (c == ')')
                --delta;
        }
        ++i;
    }
    commentAfter = inBlock;
    // A line CASE WHEN (a = 1) gives +1 +1 -1 = 1, and a later END brings the level back.
    return delta;
}

} // namespace qv
