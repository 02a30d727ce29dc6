/*
 * Reads and writes the text form of the colour styles and supplies the built-in set. Parse goes
 * through the text line by line: a [name] line opens a style, and the Key=Value lines after it
 * fill that style until the next section. Any fault ends in an EStyleFile exception, so a caller
 * gets a complete set or none. Format writes what Parse reads, and LoadFile and SaveFile connect
 * the two to the settings file functions.
 */
#include "ui/synedit/StyleFile.h"

#include "foundation/MySysUtils.h"
#include "ui/synedit/SettingsFile.h"
#include "ui/synedit/SqlLexer.h"

namespace qv {

namespace {

// Being noreturn, it lets Flag end without a return value, and the code after a failed check can
// rely on the check.
[[noreturn]] void Fail(int line, const std::string& what) {
    throw EStyleFile("style file line " + std::to_string(line) + ": " + what);
}

bool KnownStyle(const std::wstring& name) {
    // Starts at 1 to leave out ssDefault, so a section for that style is refused as unknown.
    for (int i = 1; i < ssCount; ++i)
        if (name == SqlStyleName(i)) return true;
    return false;
}

// Builds 0xRRGGBB from left to right, four bits a digit: "#0080FF" gives 0x0080FF, with red in the
// highest byte.
uint32_t Colour(const std::string& v, int line) {
    if (v.size() != 7 || v[0] != '#') Fail(line, "colour '" + v + "' is not #RRGGBB");
    uint32_t c = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const char h = v[i];
        const int d = (h >= '0' && h <= '9')   ? h - '0'
                      : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                      : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                               : -1;
        if (d < 0) Fail(line, "colour '" + v + "' is not #RRGGBB");
        c = c * 16 + uint32_t(d);
    }
    return c;
}

bool Flag(const std::string& v, int line) {
    if (v == "0") return false;
    if (v == "1") return true;
    Fail(line, "'" + v + "' is not 0 or 1");
}

std::string Hex(uint32_t c) {
    // Exactly "#", six digits and the closing zero; the mask below keeps the number to six digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06X", unsigned(c & 0xFFFFFF));
    return buf;
}

} // namespace

// The pointer leads into FStyles and is good only until the set next changes, as an added style
// may move the others.
const TStyleLook* TStyleSet::Find(const std::wstring& name) const noexcept {
    for (const TStyleLook& s : FStyles)
        if (s.name == name) return &s;
    return nullptr;
}

void TStyleSet::Put(const TStyleLook& look) {
    for (TStyleLook& s : FStyles)
        if (s.name == look.name) {
            s = look;
            return;
        }
    FStyles.push_back(look);
}

TStyleSet TStyleSet::Parse(const std::string& utf8) {
    // Checked once for the whole text, so the names and fonts decoded below are known to be valid
    // UTF-8. This error has no line number.
    if (!IsUtf8Valid(utf8)) throw EStyleFile("style file: not UTF-8 text");
    TStyleSet set;
    std::istringstream in(utf8);
    std::string raw;
    int line = 0;
    // The style being filled; null until the first section.
    TStyleLook* cur = nullptr;
    while (std::getline(in, raw)) {
        ++line;
        const std::string s = TrimStr(raw);
        if (s.empty() || s[0] == ';') continue;
        if (s.front() == '[') {
            // A lone "[" fails here too, so from here on s has both brackets and size() - 2 can't
            // wrap below 0.
            if (s.back() != ']') Fail(line, "section without ']'");
            const std::wstring name = DecodeUtf8(TrimStr(s.substr(1, s.size() - 2)));
            if (!KnownStyle(name)) Fail(line, "unknown style '" + s.substr(1, s.size() - 2) + "'");
            if (set.Find(name)) Fail(line, "style '" + s.substr(1, s.size() - 2) + "' appears twice");
            // Keys the section leaves out keep the defaults of TStyleLook, such as a white
            // background.
            set.FStyles.push_back(TStyleLook{name});
            // push_back may have moved the styles, so the pointer is taken anew for each section.
            cur = &set.FStyles.back();
            continue;
        }
        // Splits at the first "=", so a value may itself contain one.
        const auto eq = s.find('=');
        if (eq == std::string::npos) Fail(line, "expected Key=Value");
        if (!cur) Fail(line, "value before the first [style]");
        const std::string key = TrimStr(s.substr(0, eq)), v = TrimStr(s.substr(eq + 1));
        if (key == "Fore")
            cur->fore = Colour(v, line);
        else if (key == "Back")
            cur->back = Colour(v, line);
        else if (key == "Bold")
            cur->bold = Flag(v, line);
        else if (key == "Italic")
            cur->italic = Flag(v, line);
        else if (key == "Font")
            cur->font = DecodeUtf8(v);
        else if (key == "Size") {
            int n = 0;
            for (char c : v) {
                // The limit on n is tested before the next digit is added, so n stays below 10010
                // and can't overflow however long the value is. "500" passes this loop and fails
                // the range check after it.
                if (c < '0' || c > '9' || n > 1000) Fail(line, "size '" + v + "' is not a number of points");
                n = n * 10 + (c - '0');
            }
            if (v.empty() || n < 1 || n > 200) Fail(line, "size '" + v + "' is not between 1 and 200");
            cur->size = n;
        } else {
            Fail(line, "unknown key '" + key + "'");
        }
    }
    return set;
}

std::string TStyleSet::Format() const {
    std::string out;
    for (const TStyleLook& s : FStyles) {
        out += "[" + EncodeUtf8(s.name) + "]\n";
        out += "Fore=" + Hex(s.fore) + "\nBack=" + Hex(s.back) + "\n";
        out += std::string("Bold=") + (s.bold ? "1" : "0") + "\nItalic=" + (s.italic ? "1" : "0") + "\n";
        if (!s.font.empty()) out += "Font=" + EncodeUtf8(s.font) + "\n";
        // Size 0 means the default and has to be left out, because Parse accepts only 1 to 200.
        if (s.size) out += "Size=" + std::to_string(s.size) + "\n";
        out += "\n";
    }
    return out;
}

void TStyleSet::LoadFile(const std::filesystem::path& file) {
    std::string text;
    if (!synedit::ReadSettingsFile(file, text)) throw EStyleFile("style file '" + file.string() + "' cannot be read");
    *this = Parse(text); // only a complete parse replaces the set
}

void TStyleSet::SaveFile(const std::filesystem::path& file) const {
    // The result is the error text; empty means the file was written.
    const std::string failed = synedit::ReplaceSettingsFile(file, Format());
    if (!failed.empty()) throw EStyleFile("style file " + failed);
}

TStyleSet DesignSqlStyles() {
    // Colours are 0xRRGGBB, so 0x0000FF is blue. An entry without a fourth value gets a white
    // background.
    struct TLook {
        int style;
        uint32_t fore;
        bool bold;
        uint32_t back = 0xFFFFFF;
    };
    static const TLook looks[] = {
        {ssComment, 0x008000, false},    {ssSymbol, 0x000000, false},
        {ssNumber, 0x800080, false},     {ssString, 0xA31515, false},
        {ssIdentifier, 0x000000, false}, {ssKeyword, 0x0000FF, true},
        {ssFunction, 0xFF00FF, false},   {ssSystemObject, 0x008080, false},
        {ssType, 0x0000A0, false},       {ssOperator, 0x808080, true},
        {ssVariable, 0x804000, false},   {ssDelimiter, 0xFF0000, true},
        {ssInvalid, 0xFF0000, false},    {ssMarkedBlock, 0xFFFFFF, false, 0x316AC5},
    };
    TStyleSet set;
    for (const TLook& l : looks) set.Put({SqlStyleName(l.style), l.fore, l.back, l.bold, false, L"", 0});
    return set;
}

} // namespace qv
