// Diagram themes: how the object blocks of a database diagram look (one style for tables, one
// for views, one for every other kind) and how relation lines attach and are drawn; the user's
// themes file "dbdiagram.themes" (root "dbdgrthemes") in the per-user, per-version folder.
//
// There is no built-in theme: without the file the list is empty and blocks use the fixed look
// of a block without a style. A file that fails to load half-way keeps the themes read so far
// and says why (LoadError); saving over such a file first keeps it as "<name>.bak", so a list
// that lost themes to a damaged file never silently replaces the user's only copy.
#pragma once
#include <memory>
#include <string>

#include "foundation/Kinds.h"
#include "modeler/dbModelObjs.h"
#include "ui/diagram/DgrCanvas.h"

namespace qv {

class TqvDgrDrawHelper;

constexpr TColor clCream = 0xF0FBFF, clSkyBlue = 0xF0CAA6;
constexpr TColor clNone = 0x1FFFFFFF;

// How relation lines attach to blocks; cpsDefault takes the theme's, then centres.
enum TConnPointStyle { cpsDefault, cpsCenters, cpsColumns, cpsSpread };
QV_ENUM(TConnPointStyle, cpsDefault, cpsCenters, cpsColumns, cpsSpread);
// The shape of relation lines; llsDefault takes the theme's, then the diagram kind's.
enum TLinkLineStyle { llsDefault, llsLine, llsSideLine };
QV_ENUM(TLinkLineStyle, llsDefault, llsLine, llsSideLine);

// The look of one kind of object block.
class TqvDBObjectStyle {
public:
    TqvDBObjectStyle();
    ~TqvDBObjectStyle();
    TqvDBObjectStyle(const TqvDBObjectStyle&) = delete;
    TqvDBObjectStyle& operator=(const TqvDBObjectStyle&) = delete;
    // Every field but the draw helper; fonts by value.
    void Assign(const TqvDBObjectStyle& source);
    bool operator==(const TqvDBObjectStyle& o) const; // every field but the draw helper

    int Shape = 0; // 0 soft rounded rectangle, 1 rounded rectangle, 2 rectangle
    TColor ShapeColor = clCream;
    TColor ShapeColor2 = clWhite;
    int ShapeGradient = 0; // 0 none; 1-14 the gradient direction + 1
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TPenStyle PenStyle = psSolid;
    TDgrFontSpec TitleFont{L"Tahoma", -11, TFontStyles{fsBold}, clBlack};
    bool TitleIcon = true;
    bool CanExpand = true;
    std::uint8_t InitExpanded = 2; // 0 collapsed, 1 expanded, 2 expanded for a physical diagram's tables
    bool ShowCols = true;
    bool ShowIndexes = true;
    TColor ColBgColor = clWhite;
    TColor IdxBgColor = clWhite;
    TDgrFontSpec ColFont{L"Tahoma", -11, {}, clBlack};
    TDgrFontSpec IndexesFont{L"Tahoma", -11, {}, clBlack};
    bool ColIcons = true;
    int MaxAttribues = 20;
    bool ShowScoll = true;
    bool ShowIdxCols = false;
    bool ShowHiddenInfo = true;
    bool ShowColTypes = true;
    bool ShowColNull = false;
    bool AlignColumns = true;
    TColor DataTypeColor = 0x008000;
    TColor NullableColor = 0xC0C0C0;
    TColor GridColor = 0xC0C0C0;
    // The style's own text drawer, made from its fonts on first use and kept.
    TqvDgrDrawHelper* DrawHelper();
    std::unique_ptr<TqvDgrDrawHelper> drawHelper;
};

class TqvDiagramTheme : public TdmNamedObject {
public:
    TqvDiagramTheme();
    ~TqvDiagramTheme() override;
    void Assign(const TdmNamedObject& source) override;
    // Every field of the theme and its styles (fonts included).
    bool SameAs(const TqvDiagramTheme& o) const;
    // otTable style 0; otView and otMView style 1; every other kind style 2.
    TqvDBObjectStyle* GetStyle(TObjType OType) const;

    TConnPointStyle DefConnStyle = cpsDefault;
    TLinkLineStyle DefLinkStyle = llsDefault;
    TColor LinkColor = clBlack;
    int LinkWidth = 1;
    std::unique_ptr<TqvDBObjectStyle> DBObjStyles[3];
};

class TqvDiagramThemes : public TNamedObjectList<TqvDiagramTheme> {
public:
    // Replaces the list with the file's themes. Never throws: a missing file gives an empty
    // list; a damaged one keeps what was read before the fault and LoadError says what it was.
    void Load(const std::wstring& FileName);
    // Writes the list (a temporary file renamed over the old one); the file a failed Load came
    // from is first kept as FileName + ".bak". Throws std::runtime_error when it cannot write.
    void Save(const std::wstring& FileName);
    // Empty after a clean load; else the reason, naming the file.
    std::wstring LoadError;

private:
    std::wstring FFailedFile; // the file the last Load failed on
};

// The themes file's name: GetUserVerDir() + "dbdiagram.themes".
std::wstring DiagramThemesFile();

} // namespace qv
