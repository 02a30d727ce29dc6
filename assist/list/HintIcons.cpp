#include "assist/list/HintIcons.h"

#include <array>
#include <cstring>
#include <map>

#include "assist/list/AssistPan.h"

namespace qv {

namespace {

// 5 x 7 glyphs of the badge letters, one row a byte (bit 4 the leftmost column).
const std::uint8_t* Glyph(wchar_t c) {
    static const std::map<wchar_t, std::array<std::uint8_t, 7>> glyphs = {
        {L'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {L'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
        {L'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {L'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
        {L'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {L'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {L'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {L'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
        {L'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {L'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
        {L'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x10, 0x0E}}, {L'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {L'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {L'G', {0x0F, 0x10, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    };
    auto it = glyphs.find(c);
    return it == glyphs.end() ? nullptr : it->second.data();
}

// A rounded badge of colour fill with the letter in white, on white.
TPixmap Badge(TColor fill, wchar_t letter) {
    TPixmap p(16, 16, clWhite);
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 15; ++x) {
            const bool corner = (x == 1 || x == 14) && (y == 1 || y == 14);
            if (!corner) p.SetPixel(x, y, fill);
        }
    // The letter a shade off white, so a white-transparent draw keeps it.
    constexpr TColor ink = RGBColor(0xFE, 0xFE, 0xFE);
    if (const std::uint8_t* g = Glyph(letter))
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g[row] & (0x10 >> col)) {
                    p.SetPixel(5 + col, 4 + row, ink);
                    // Bold: each column drawn twice wide in the middle rows.
                    if (col < 4 && !(g[row] & (0x10 >> (col + 1)))) p.SetPixel(6 + col, 4 + row, ink);
                }
    return p;
}

// A key of the colour: a ring to the left and a bit with two teeth to the right.
TPixmap KeyPicture(TColor c) {
    TPixmap p(16, 16, clWhite);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 5, dy = 2 * y - 15, d = dx * dx + dy * dy;
            if (d <= 25 && d >= 4) p.SetPixel(x, y, c);
        }
    // Within 11 pixels, clear of the line's text beside it.
    p.Fill(4, 7, 7, 2, c);
    p.Fill(7, 9, 1, 2, c);
    p.Fill(9, 9, 2, 3, c);
    return p;
}

// An index: three lines of growing length beside a small arrow down.
TPixmap IndexPicture() {
    const TColor c = RGBColor(0x2E, 0x7D, 0x32);
    TPixmap p(16, 16, clWhite);
    p.Fill(6, 3, 4, 2, c);
    p.Fill(6, 7, 6, 2, c);
    p.Fill(6, 11, 8, 2, c);
    p.Fill(2, 2, 2, 10, c);
    p.Fill(1, 11, 4, 1, c);
    p.Fill(2, 12, 2, 1, c);
    return p;
}

// A picture from rows of text: '#' in the colour, anything else white.
TPixmap FromRows(std::initializer_list<const char*> rows, TColor c) {
    const int w = int(std::strlen(*rows.begin())), h = int(rows.size());
    TPixmap p(w, h, clWhite);
    int y = 0;
    for (const char* row : rows) {
        for (int x = 0; x < w && row[x]; ++x)
            if (row[x] == '#') p.SetPixel(x, y, c);
        ++y;
    }
    return p;
}

// A key 10 by 5 pixels: the ring left, the bit with two teeth right.
TPixmap SmallKey(TColor c) {
    return FromRows({".###......", "#...#.....", "#...######", "#...#..#.#", ".###......"}, c);
}

} // namespace

// The colours of a primary, a unique and a foreign key, in the row cell's marks and the hint's
// lines alike.
constexpr TColor kPrimaryKeyColor = RGBColor(0xC8, 0x96, 0x00), kUniqueKeyColor = RGBColor(0x3A, 0x6E, 0xC0),
                 kForeignKeyColor = RGBColor(0x80, 0x80, 0x80);

const TPixmap* GetKeyBitmap(char code) {
    static const TPixmap primary = SmallKey(kPrimaryKeyColor), unique = SmallKey(kUniqueKeyColor),
                         foreign = SmallKey(kForeignKeyColor),
                         index = FromRows({"###.....", "........", "#####...", "........", "########"},
                                          RGBColor(0x2E, 0x7D, 0x32));
    switch (code) {
        case 'P':
            return &primary;
        case 'U':
            return &unique;
        case 'F':
        case 'R':
            return &foreign;
        case 'I':
            return &index;
        default:
            return nullptr;
    }
}

const TPixmap* ObjKindIcon(TObjType t) {
    static std::map<int, TPixmap> icons;
    const wchar_t letter = KindLetter(t);
    if (letter == L' ') return nullptr;
    auto it = icons.find(int(t));
    if (it == icons.end()) it = icons.emplace(int(t), Badge(KindColor(t), letter)).first;
    return &it->second;
}

const TPixmap* HintLineIcon(int code) {
    static const TPixmap primary = KeyPicture(kPrimaryKeyColor), unique = KeyPicture(kUniqueKeyColor),
                         foreign = KeyPicture(kForeignKeyColor), index = IndexPicture();
    switch (code) {
        case 'P':
            return &primary;
        case 'U':
            return &unique;
        case 'F':
            return &foreign;
        case 'I':
            return &index;
        default:
            return code > 256 ? ObjKindIcon(TObjType(code - 256)) : nullptr;
    }
}

void FillHyperHint(THyperHintModel& m, const TAssistHint& a) {
    m.code = a.code;
    m.title = a.title;
    m.title2 = a.title2;
    m.txt = a.txt;
    for (int i = 0; i < 3; ++i) m.txtArr[i] = a.txtArr[i];
    m.titleBmp = ObjKindIcon(a.titleIcon);
    m.txtBmps.clear();
    for (int c : a.lineIcons) m.txtBmps.push_back(HintLineIcon(c));
    for (int i = 0; i < 4; ++i) m.cmdLinks[i].visible = a.cmdLinks[i].enabled;
    m.txtMenu.clear();
    for (const auto& [caption, cmd] : a.txtMenu) m.txtMenu.push_back({caption, cmd, {}});
    m.ctxObj = a.ctxObj;
    m.pRefObj = a.pRefObj;
    m.tokenPos = {a.tokenPos.sPos, a.tokenPos.sLine, a.tokenPos.ePos, a.tokenPos.eLine};
    m.overId = -1;
}

} // namespace qv
