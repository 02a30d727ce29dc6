#include "ui/MenuIcons.h"

#include <algorithm>

#include "foundation/MySysUtils.h"
#include "foundation/CommandTable.h"
#include "foundation/TextRules.h"
#include "ui/PixelArt.h"

namespace qv {

const TMenuIconKind menuIconKinds[menuIconKindCount] = {
    {2, L"bmpMenuAssist"},      {2, L"bmpMenuSqlRef"},       {2, L"bmpMenuIdx"},        {2, L"bmpMenuBird"},
    {2, L"bmpMenuProc"},        {2, L"bmpMenuTable"},        {2, L"bmpMenuExec"},       {2, L"bmpMenuExecOn"},
    {2, L"bmpMenuCheck"},       {2, L"bmpMenuJump"},         {2, L"bmpMenuOptions"},    {3, L"bmpMenuSuspend"},
    {3, L"bmpMenuConnect"},     {2, L"bmpMenuRefresh"},      {2, L"bmpMenuSpell"},      {2, L"bmpMenuFormat"},
    {3, L"bmpMenuComment"},     {2, L"bmpMenuStatUser"},     {2, L"bmpMenuStatQV"},     {2, L"bmpMenuStatReset"},
    {1, L"bmpMenuTarget"},      {1, L"bmpMenuAbout"},        {1, L"bmpMenuExit"},       {1, L"bmpMenuUpdate"},
    {2, L"bmpMenuDiff"},        {2, L"bmpMenuBmAdd"},        {2, L"bmpMenuExport"},     {2, L"bmpDatagen"},
    {2, L"bmpUnittest"},        {2, L"bmpMenuDepend"},       {2, L"bmpMenuSched"},      {2, L"bmpMenuExecPlan"},
    {2, L"bmpMenuSCSGet"},      {2, L"bmpMenuSCSOpen"},      {2, L"bmpMenuSCSHist"},    {2, L"bmpMenuProcExport"},
    {2, L"bmpMenuSCSCommit"},   {2, L"bmpMenuExecHist"},     {2, L"bmpMenuExcel"},      {2, L"bmpMenuCodegen"},
    {2, L"bmpMenuDataDiff"},    {2, L"bmpMenuObjExplorer"},  {2, L"bmpDocRecent"},      {2, L"bmpMenuDbLoad"},
    {2, L"bmpMenuInfo"},        {2, L"bmpMenuSchDiff"},      {1, L"bmpMenuScrivlet"},   {2, L"bmpMenuSCSBrowser"},
    {2, L"bmpMenuJobDiff"},     {2, L"bmpMenuSearchSchema"}, {2, L"bmpMenuSearchCode"}, {2, L"bmpMenuSearchData"},
    {2, L"bmpMenuLightBubble"}, {2, L"bmpXmlToDb"},          {2, L"bmpDbToXml"},        {2, L"bmpDataMover"},
    {2, L"bmpDiagram"},         {2, L"bmpSessMon"},          {2, L"bmpReference"},      {2, L"bmpTaskManager"},
    {2, L"bmpTabManager"},      {2, L"bmpVisCode"},
};

std::uint8_t menuIconsMode = 2;

namespace {
TMenuIconLookup iconLookup = nullptr;

bool StartsText(const std::wstring& s, const wchar_t* prefix) {
    const std::wstring p(prefix);
    return s.size() >= p.size() && EqualText(s.substr(0, p.size()), p);
}
} // namespace

int MenuIconKindOf(const wchar_t* stem) {
    if (!stem) return -1;
    for (int k = 0; k < menuIconKindCount; ++k)
        if (EqualText(stem, menuIconKinds[k].stem)) return k;
    return -1;
}

bool IsProductItem(std::uint32_t id, bool inProgram) {
    return (id >= cmdProductCaption && id <= cmdLast) || (inProgram && id >= 10 && id <= 18);
}

void SetMenuIconLookup(TMenuIconLookup lookup) { iconLookup = lookup; }

int MenuIconKindOfCmd(std::uint32_t cmd) { return iconLookup ? MenuIconKindOf(iconLookup(cmd)) : -1; }

int CommandTableIconKind(std::uint32_t cmd) {
    const int row = cmd ? FindMenuCmd(cmd) : -1;
    return row < 0 ? -1 : MenuIconKindOf(MenuCmdItems[row].imageName);
}

int MenuIconState(std::uint32_t cmd, bool enabled, const std::wstring& caption) {
    if (!enabled) return 0;
    switch (cmd) {
        case 10:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case cmdUncomment:
            return 0;
        case 11:
        case cmdSuspend:
        case cmdConnect: {
            const std::wstring c = caption.substr(0, 32);
            return StartsText(c, L"Resume") || EqualText(c, L"Disconnect") ? 2 : 1;
        }
        case cmdCommentBlock:
            return 2;
        default:
            return 1;
    }
}

bool MakeOwnerDrawn(std::uint32_t& type, std::uint32_t& id, bool typeGiven) {
    if (!(menuIconsMode == 1 || (menuIconsMode == 2 && id != cmdProductCaption && id != cmdProductSeparator)))
        return false;
    if (type & mftSeparator) {
        type = mftSeparator | mftOwnerDraw;
        id = cmdProductSeparator;
    } else if (!typeGiven) {
        type = mftOwnerDraw;
    } else if (type & mftBitmap) {
        type = (type & ~mftBitmap) | mftOwnerDraw;
    } else {
        type |= mftOwnerDraw;
    }
    return true;
}

TPoint MeasureClassicItem(int captionWidth, bool separator, int dpi) {
    TPoint s = separator ? TPoint{captionWidth + 7, 5 + 3} : TPoint{31 + captionWidth + 7, 16 + 3};
    return {s.x * dpi / 96, s.y * dpi / 96};
}

// Pictures: 16 x 14, white background. Each kind has a glyph and a colour; picture 0 is the
// glyph in grey (disabled), 1 in its colour, 2 the alternate command in a second colour.
namespace {

enum Glyph {
    gBolt,
    gBook,
    gList,
    gEye,
    gGear,
    gTable,
    gPlay,
    gPlayOn,
    gCheck,
    gJump,
    gPause,
    gPlug,
    gRefresh,
    gAbc,
    gAlign,
    gComment,
    gChart,
    gTarget,
    gInfo,
    gExit,
    gDown,
    gDiff,
    gBookmark,
    gExport,
    gDice,
    gFlask,
    gTree,
    gClock,
    gPlan,
    gDb,
    gSearch,
    gDoc,
    gBulb,
    gXml,
    gMove,
    gDiagram,
    gMonitor,
    gLink,
    gTasks,
    gTabs,
    gShapes
};

struct KindLook {
    Glyph g;
    TColor c;
};
constexpr TColor cBlue = RGBColor(0x1F, 0x6F, 0xC6), cGreen = RGBColor(0x2E, 0x8B, 0x3A),
                 cOrange = RGBColor(0xE0, 0x7A, 0x10), cRed = RGBColor(0xC8, 0x30, 0x30),
                 cPurple = RGBColor(0x7B, 0x3F, 0xB0), cTeal = RGBColor(0x18, 0x8C, 0x8C),
                 cGrey = RGBColor(0x99, 0x99, 0x99);

const KindLook looks[menuIconKindCount] = {
    {gBolt, cOrange},   {gBook, cBlue},     {gList, cBlue},    {gEye, cTeal},     {gGear, cPurple},
    {gTable, cBlue},    {gPlay, cGreen},    {gPlayOn, cGreen}, {gCheck, cGreen},  {gJump, cBlue},
    {gGear, cGrey},     {gPause, cOrange},  {gPlug, cGreen},   {gRefresh, cTeal}, {gAbc, cRed},
    {gAlign, cBlue},    {gComment, cGreen}, {gChart, cBlue},   {gChart, cOrange}, {gRefresh, cRed},
    {gTarget, cBlue},   {gInfo, cBlue},     {gExit, cRed},     {gDown, cGreen},   {gDiff, cPurple},
    {gBookmark, cBlue}, {gExport, cGreen},  {gDice, cOrange},  {gFlask, cPurple}, {gTree, cTeal},
    {gClock, cBlue},    {gPlan, cTeal},     {gDown, cBlue},    {gDoc, cBlue},     {gClock, cPurple},
    {gExport, cPurple}, {gCheck, cBlue},    {gClock, cGreen},  {gTable, cGreen},  {gGear, cOrange},
    {gDiff, cGreen},    {gDb, cBlue},       {gDoc, cOrange},   {gChart, cRed},    {gInfo, cTeal},
    {gDiff, cBlue},     {gDoc, cGreen},     {gTree, cBlue},    {gDiff, cOrange},  {gSearch, cBlue},
    {gSearch, cGreen},  {gSearch, cOrange}, {gBulb, cOrange},  {gXml, cGreen},    {gXml, cBlue},
    {gMove, cTeal},     {gDiagram, cBlue},  {gMonitor, cTeal}, {gLink, cBlue},    {gTasks, cGreen},
    {gTabs, cBlue},     {gShapes, cPurple},
};

struct Pen {
    TPixmap& p;
    TColor c;
    void Dot(int x, int y) { p.SetPixel(x, y, c); }
    void H(int x1, int x2, int y) {
        for (int x = x1; x <= x2; ++x) Dot(x, y);
    }
    void V(int x, int y1, int y2) {
        for (int y = y1; y <= y2; ++y) Dot(x, y);
    }
    void Box(int x1, int y1, int x2, int y2) {
        H(x1, x2, y1);
        H(x1, x2, y2);
        V(x1, y1, y2);
        V(x2, y1, y2);
    }
    void Fill(int x1, int y1, int x2, int y2) { p.Fill(x1, y1, x2 - x1 + 1, y2 - y1 + 1, c); }
    void Line(int x1, int y1, int x2, int y2) { pix::Line(p, x1, y1, x2, y2, c); }
    void Circle(int cx, int cy, int r) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x) {
                const int d = x * x + y * y;
                if (d <= r * r + r && d >= (r - 1) * (r - 1) + (r - 1) - 1) Dot(cx + x, cy + y);
            }
    }
    void Disc(int cx, int cy, int r) {
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                if (x * x + y * y <= r * r + r) Dot(cx + x, cy + y);
    }
    void Tri(int x, int y1, int y2, bool right) { // a filled triangle pointing right
        const int h = (y2 - y1) / 2;
        for (int i = 0; i <= h; ++i) V(right ? x + i : x - i, y1 + i, y2 - i);
    }
};

void DrawGlyph(TPixmap& p, Glyph g, TColor c) {
    Pen d{p, c};
    Pen light{p, RGBColor(0xF4, 0xF4, 0xF4)};
    switch (g) {
        case gBolt:
            d.Line(9, 1, 4, 7);
            d.H(4, 11, 7);
            d.Line(11, 7, 6, 13);
            d.Line(8, 1, 4, 6);
            d.Line(10, 8, 6, 12);
            break;
        case gBook:
            d.Box(3, 1, 12, 12);
            d.Fill(3, 1, 4, 12);
            d.H(6, 10, 4);
            d.H(6, 10, 7);
            break;
        case gList:
            for (int y : {2, 6, 10}) {
                d.Fill(2, y, 3, y + 1);
                d.H(5, 13, y);
                d.H(5, 13, y + 1);
            }
            break;
        case gEye:
            d.Box(1, 1, 14, 12);
            d.Fill(8, 3, 12, 7);
            break;
        case gGear:
            d.Disc(8, 7, 5);
            light.Disc(8, 7, 2);
            for (int k : {1, 13}) {
                d.Fill(7, k - 1 < 0 ? 0 : k - 1, 9, k);
                d.Fill(k == 1 ? 1 : 13, 6, k == 1 ? 2 : 14, 8);
            }
            break;
        case gTable:
            d.Box(1, 2, 14, 12);
            d.Fill(1, 2, 14, 4);
            d.V(6, 2, 12);
            d.V(10, 2, 12);
            d.H(1, 14, 8);
            break;
        case gPlay:
            d.Tri(4, 2, 12, true);
            break;
        case gPlayOn:
            d.Tri(2, 2, 12, true);
            d.Fill(10, 2, 13, 12);
            break;
        case gCheck:
            d.Line(2, 7, 5, 10);
            d.Line(5, 10, 12, 3);
            d.Line(2, 8, 5, 11);
            d.Line(5, 11, 12, 4);
            break;
        case gJump:
            d.H(2, 11, 7);
            d.H(2, 11, 6);
            d.Tri(10, 2, 11, true);
            break;
        case gPause:
            d.Fill(4, 2, 6, 12);
            d.Fill(9, 2, 11, 12);
            break;
        case gPlug:
            d.Fill(5, 4, 10, 9);
            d.V(6, 1, 3);
            d.V(9, 1, 3);
            d.V(7, 10, 13);
            d.V(8, 10, 13);
            break;
        case gRefresh:
            d.Circle(8, 7, 5);
            light.Fill(9, 1, 14, 5);
            d.Fill(10, 1, 13, 2);
            d.Fill(12, 1, 13, 4);
            break;
        case gAbc:
            d.Line(2, 11, 5, 2);
            d.Line(5, 2, 8, 11);
            d.H(3, 7, 8);
            d.Line(9, 12, 14, 5);
            break;
        case gAlign:
            for (int y = 2; y <= 11; y += 3) d.H(2, y == 5 || y == 11 ? 10 : 13, y);
            break;
        case gComment:
            d.Box(1, 1, 14, 9);
            d.Line(4, 9, 4, 12);
            d.Line(4, 12, 7, 9);
            d.H(4, 11, 4);
            d.H(4, 9, 6);
            break;
        case gChart:
            d.Fill(2, 8, 4, 12);
            d.Fill(6, 4, 8, 12);
            d.Fill(10, 1, 12, 12);
            d.H(1, 14, 13);
            break;
        case gTarget:
            d.Circle(8, 7, 6);
            d.Circle(8, 7, 3);
            d.Dot(8, 7);
            break;
        case gInfo:
            d.Circle(8, 7, 6);
            d.Fill(7, 3, 8, 4);
            d.Fill(7, 6, 8, 11);
            break;
        case gExit:
            d.Box(2, 1, 9, 12);
            d.H(6, 14, 7);
            d.Line(14, 7, 11, 4);
            d.Line(14, 7, 11, 10);
            break;
        case gDown:
            d.Fill(6, 1, 9, 7);
            d.Tri(0, 0, 0, true);
            for (int i = 0; i < 5; ++i) d.H(3 + i, 12 - i, 8 + i);
            break;
        case gDiff:
            d.Box(1, 1, 7, 12);
            d.Box(8, 1, 14, 12);
            d.H(3, 5, 4);
            d.H(10, 12, 4);
            d.H(3, 5, 8);
            d.H(10, 12, 9);
            break;
        case gBookmark:
            d.Fill(4, 0, 11, 10);
            d.Line(4, 11, 7, 8);
            d.Line(11, 11, 8, 8);
            d.Line(4, 10, 7, 7);
            d.Line(11, 10, 8, 7);
            break;
        case gExport:
            d.Box(1, 3, 9, 12);
            d.H(6, 14, 6);
            d.Line(14, 6, 11, 3);
            d.Line(14, 6, 11, 9);
            break;
        case gDice:
            d.Box(2, 1, 13, 12);
            d.Fill(4, 3, 5, 4);
            d.Fill(7, 6, 8, 7);
            d.Fill(10, 9, 11, 10);
            break;
        case gFlask:
            d.V(6, 1, 5);
            d.V(9, 1, 5);
            d.Line(6, 5, 2, 12);
            d.Line(9, 5, 13, 12);
            d.H(2, 13, 12);
            d.Fill(4, 9, 11, 11);
            break;
        case gTree:
            d.Fill(1, 1, 5, 4);
            d.V(3, 5, 10);
            d.H(3, 7, 7);
            d.H(3, 7, 10);
            d.Fill(8, 6, 13, 8);
            d.Fill(8, 9, 13, 11);
            break;
        case gClock:
            d.Circle(8, 7, 6);
            d.V(8, 3, 7);
            d.H(8, 11, 7);
            break;
        case gPlan:
            d.Fill(1, 1, 5, 3);
            d.Fill(6, 5, 10, 7);
            d.Fill(10, 9, 14, 11);
            d.V(3, 4, 6);
            d.V(8, 8, 10);
            break;
        case gDb:
            d.Box(3, 2, 12, 12);
            d.H(4, 11, 1);
            d.H(4, 11, 4);
            d.H(4, 11, 8);
            break;
        case gSearch:
            d.Circle(6, 6, 4);
            d.Line(9, 9, 13, 13);
            d.Line(10, 9, 14, 13);
            break;
        case gDoc:
            d.Box(3, 0, 12, 13);
            d.H(5, 10, 3);
            d.H(5, 10, 6);
            d.H(5, 10, 9);
            break;
        case gBulb:
            d.Disc(8, 5, 4);
            d.Fill(6, 10, 10, 11);
            d.H(7, 9, 13);
            break;
        case gXml:
            d.Line(5, 3, 1, 7);
            d.Line(1, 7, 5, 11);
            d.Line(10, 3, 14, 7);
            d.Line(14, 7, 10, 11);
            d.Line(9, 2, 6, 12);
            break;
        case gMove:
            d.H(1, 14, 4);
            d.Tri(12, 1, 7, true);
            d.H(1, 14, 10);
            d.Tri(3, 7, 13, false);
            break;
        case gDiagram:
            d.Box(1, 1, 6, 5);
            d.Box(9, 8, 14, 12);
            d.V(4, 6, 10);
            d.H(4, 8, 10);
            break;
        case gMonitor:
            d.Box(1, 1, 14, 10);
            d.H(5, 10, 12);
            d.V(7, 11, 12);
            d.V(8, 11, 12);
            d.Line(3, 8, 6, 5);
            d.Line(6, 5, 9, 7);
            d.Line(9, 7, 12, 3);
            break;
        case gLink:
            d.Box(1, 4, 7, 9);
            d.Box(8, 4, 14, 9);
            light.H(6, 9, 4);
            light.H(6, 9, 9);
            d.H(5, 10, 6);
            d.H(5, 10, 7);
            break;
        case gTasks:
            for (int y : {1, 5, 9}) {
                d.Box(1, y, 4, y + 3);
                d.H(6, 14, y + 1);
                d.H(6, 14, y + 2);
            }
            break;
        case gTabs:
            d.Box(1, 4, 14, 12);
            d.Fill(1, 1, 6, 4);
            d.Box(7, 1, 12, 4);
            break;
        case gShapes:
            d.Disc(4, 4, 3);
            d.Fill(9, 1, 14, 6);
            d.Tri(3, 7, 13, true);
            d.Box(9, 8, 14, 12);
            break;
    }
}

} // namespace

void AddMenuIconPictures(std::map<std::wstring, TPixmap>& m) {
    for (int k = 0; k < menuIconKindCount; ++k) {
        const std::wstring stem = AsciiUpperStr(menuIconKinds[k].stem);
        const int h = k == MenuIconKindOf(L"bmpMenuBmAdd") ? 16 : 14;
        for (int s = 0; s < menuIconKinds[k].states; ++s) {
            TPixmap p(16, h, clWhite);
            // Single-state kinds show picture 0 enabled; grey only where a state 1 exists.
            const bool grey = s == 0 && menuIconKinds[k].states > 1;
            const TColor c = grey ? cGrey : s == 2 ? cRed : looks[k].c;
            DrawGlyph(p, looks[k].g, c);
            p.transparent = true;
            m[stem + wchar_t(L'0' + s)] = std::move(p);
        }
    }
}

} // namespace qv
