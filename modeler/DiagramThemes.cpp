/*
 * Keeps the looks of diagrams as named themes and stores the list of themes as XML. A theme owns
 * three styles, for tables, for views and for all other objects, and a style's place in that array
 * is also its id in the file. Load replaces the list and records a failure in LoadError instead of
 * throwing it, while Save throws. The two share FFailedFile: after a load that failed, saving to
 * the same path first copies the old file to a backup, so themes that were not read are not lost.
 */
#include "modeler/DiagramThemes.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include <pugixml.hpp>

#include "foundation/Global.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/prefs/PrefsPlatform.h"
#include "modeler/DgrDrawHelper.h"

namespace qv {

TqvDBObjectStyle::TqvDBObjectStyle() = default;
// Defined here, where the helper's header is included, because destroying an owned helper needs
// its complete type.
TqvDBObjectStyle::~TqvDBObjectStyle() = default;

// Copies the settings but not drawHelper, which was made for one particular style and has to stay
// with it. A new setting has to be added here, in the comparison, in ReadStyle and in Save, or it
// is lost on one of these ways.
void TqvDBObjectStyle::Assign(const TqvDBObjectStyle& s) {
    Shape = s.Shape;
    ShapeColor = s.ShapeColor;
    ShapeColor2 = s.ShapeColor2;
    ShapeGradient = s.ShapeGradient;
    PenColor = s.PenColor;
    PenWidth = s.PenWidth;
    PenStyle = s.PenStyle;
    TitleFont = s.TitleFont;
    TitleIcon = s.TitleIcon;
    CanExpand = s.CanExpand;
    InitExpanded = s.InitExpanded;
    ShowCols = s.ShowCols;
    ShowIndexes = s.ShowIndexes;
    ColBgColor = s.ColBgColor;
    IdxBgColor = s.IdxBgColor;
    ColFont = s.ColFont;
    IndexesFont = s.IndexesFont;
    ColIcons = s.ColIcons;
    MaxAttribues = s.MaxAttribues;
    ShowScoll = s.ShowScoll;
    ShowIdxCols = s.ShowIdxCols;
    ShowHiddenInfo = s.ShowHiddenInfo;
    ShowColTypes = s.ShowColTypes;
    ShowColNull = s.ShowColNull;
    AlignColumns = s.AlignColumns;
    DataTypeColor = s.DataTypeColor;
    NullableColor = s.NullableColor;
    GridColor = s.GridColor;
}

// The draw helper is left out, so a style that has already been drawn still equals an unused one
// with the same settings.
bool TqvDBObjectStyle::operator==(const TqvDBObjectStyle& o) const {
    return Shape == o.Shape && ShapeColor == o.ShapeColor && ShapeColor2 == o.ShapeColor2 &&
           ShapeGradient == o.ShapeGradient && PenColor == o.PenColor && PenWidth == o.PenWidth &&
           PenStyle == o.PenStyle && TitleFont == o.TitleFont && TitleIcon == o.TitleIcon && CanExpand == o.CanExpand &&
           InitExpanded == o.InitExpanded && ShowCols == o.ShowCols && ShowIndexes == o.ShowIndexes &&
           ColBgColor == o.ColBgColor && IdxBgColor == o.IdxBgColor && ColFont == o.ColFont &&
           IndexesFont == o.IndexesFont && ColIcons == o.ColIcons && MaxAttribues == o.MaxAttribues &&
           ShowScoll == o.ShowScoll && ShowIdxCols == o.ShowIdxCols && ShowHiddenInfo == o.ShowHiddenInfo &&
           ShowColTypes == o.ShowColTypes && ShowColNull == o.ShowColNull && AlignColumns == o.AlignColumns &&
           DataTypeColor == o.DataTypeColor && NullableColor == o.NullableColor && GridColor == o.GridColor;
}

// Made at first use and kept by the style; callers borrow the pointer and must not delete it.
TqvDgrDrawHelper* TqvDBObjectStyle::DrawHelper() {
    if (!drawHelper) drawHelper = std::make_unique<TqvDgrDrawHelper>(this);
    return drawHelper.get();
}

TqvDiagramTheme::TqvDiagramTheme() {
    // Each slot is filled from the start, so GetStyle, Assign and the file code use the styles
    // without null tests.
    for (auto& s : DBObjStyles) s = std::make_unique<TqvDBObjectStyle>();
}

TqvDiagramTheme::~TqvDiagramTheme() = default;

// A source of another class throws std::bad_cast before anything is changed. The styles are copied
// into the existing objects, so pointers got from GetStyle stay valid.
void TqvDiagramTheme::Assign(const TdmNamedObject& source) {
    const auto& t = dynamic_cast<const TqvDiagramTheme&>(source);
    TdmNamedObject::Assign(t);
    DefConnStyle = t.DefConnStyle;
    DefLinkStyle = t.DefLinkStyle;
    LinkColor = t.LinkColor;
    LinkWidth = t.LinkWidth;
    for (int i = 0; i < 3; ++i) DBObjStyles[i]->Assign(*t.DBObjStyles[i]);
}

// Name and comment count too, so a renamed copy of a theme is not the same as its source.
bool TqvDiagramTheme::SameAs(const TqvDiagramTheme& o) const {
    if (Name() != o.Name() || Comment() != o.Comment() || DefConnStyle != o.DefConnStyle ||
        DefLinkStyle != o.DefLinkStyle || LinkColor != o.LinkColor || LinkWidth != o.LinkWidth)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!(*DBObjStyles[i] == *o.DBObjStyles[i])) return false;
    return true;
}

// Materialized views share the style of views, and each type not named here gets the third one.
// The theme keeps ownership of the result.
TqvDBObjectStyle* TqvDiagramTheme::GetStyle(TObjType OType) const {
    switch (OType) {
        case otTable:
            return DBObjStyles[0].get();
        case otView:
        case otMView:
            return DBObjStyles[1].get();
        default:
            return DBObjStyles[2].get();
    }
}

// No separator is added, so the directory has to end with one.
std::wstring DiagramThemesFile() { return GetUserVerDir() + L"dbdiagram.themes"; }

namespace {

// A themes file that stops loading: the message names the element and attribute at fault.
struct EThemeFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::wstring Wide(const char* s) { return DecodeUtf8(s); }

// Only a missing attribute throws; one that is there but empty passes, which lets a theme have an
// empty comment.
pugi::xml_attribute Required(const pugi::xml_node& n, const char* name) {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) throw EThemeFile(std::string("<") + n.name() + "> has no \"" + name + "\" attribute");
    return a;
}

// Accepts a value only if the whole text is a number: "-5" passes, while "", "12px" and a number
// too big for 64 bits throw.
std::int64_t Number(const pugi::xml_node& n, const char* name) {
    const std::string v = Required(n, name).value();
    std::int64_t out = 0;
    const char* b = v.data();
    const char* e = b + v.size();
    // from_chars takes a minus sign but no plus, so a leading plus is stepped over first.
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    if (ec != std::errc() || p != e || b == e)
        throw EThemeFile(std::string("<") + n.name() + "> \"" + name + "\" is not a number: \"" + v + "\"");
    return out;
}

// A missing attribute is false and so is any number but 1; text that is not a number still throws.
bool Flag(const pugi::xml_node& n, const char* name) { return n.attribute(name) ? Number(n, name) == 1 : false; }

void ReadFont(const pugi::xml_node& f, TDgrFontSpec& font) {
    font.FName = Wide(Required(f, "name").value());
    font.FHeight = int(Number(f, "height"));
    font.FColor = TColor(Number(f, "color"));
    const std::int64_t st = Number(f, "style");
    // Emptied first, so that bits from the style's default font do not survive. The value is a sum
    // of bits: 5 means bold and underlined.
    font.FStyle = {};
    if (st & 1) font.FStyle.Include(fsBold);
    if (st & 2) font.FStyle.Include(fsItalic);
    if (st & 4) font.FStyle.Include(fsUnderline);
    if (st & 8) font.FStyle.Include(fsStrikeOut);
}

// The numeric settings must be present, while a missing flag reads as false. Values are assigned
// as they are read, so a throw leaves the earlier ones set.
void ReadStyle(const pugi::xml_node& n, TqvDBObjectStyle& s) {
    s.Shape = int(Number(n, "shape"));
    s.ShapeColor = TColor(Number(n, "shapecolor"));
    s.ShapeColor2 = TColor(Number(n, "shapecolor2"));
    s.ShapeGradient = int(Number(n, "shapegradient"));
    s.PenColor = TColor(Number(n, "pencolor"));
    s.PenWidth = int(Number(n, "penwidth"));
    s.PenStyle = TPenStyle(Number(n, "penstyle"));
    s.InitExpanded = std::uint8_t(Number(n, "initexpanded"));
    s.ColBgColor = TColor(Number(n, "colbgcolor"));
    s.IdxBgColor = TColor(Number(n, "idxbgcolor"));
    s.MaxAttribues = int(Number(n, "maxattribues"));
    s.TitleIcon = Flag(n, "titleicon");
    s.CanExpand = Flag(n, "canexpand");
    s.ShowCols = Flag(n, "showcols");
    s.ShowIndexes = Flag(n, "showindexes");
    s.ColIcons = Flag(n, "colicons");
    s.ShowScoll = Flag(n, "showscoll");
    s.ShowColTypes = Flag(n, "showcoltypes");
    s.ShowIdxCols = Flag(n, "showidxcols");
    // Unlike the flags above, this one keeps its default when the attribute is missing.
    if (n.attribute("showhiddeninfo")) s.ShowHiddenInfo = Flag(n, "showhiddeninfo");
    // Files written before these five existed load with their defaults.
    if (n.attribute("showcolnull")) {
        s.ShowColNull = Flag(n, "showcolnull");
        s.AlignColumns = Flag(n, "aligncolumns");
        s.DataTypeColor = TColor(Number(n, "datatypecolor"));
        s.NullableColor = TColor(Number(n, "nullablecolor"));
        s.GridColor = TColor(Number(n, "gridcolor"));
    }
    // A font element that is missing leaves the style's default font; one that is present must be
    // complete.
    if (auto f = n.child("titlefont")) ReadFont(f, s.TitleFont);
    if (auto f = n.child("colfont")) ReadFont(f, s.ColFont);
    if (auto f = n.child("indexesfont")) ReadFont(f, s.IndexesFont);
}

// Flags and enums pass through here as integers. Given a bool directly, pugixml would write true
// or false, which Number rejects on the next load.
void SetInt(pugi::xml_node& n, const char* name, std::int64_t v) { n.append_attribute(name) = (long long)v; }

// Writes the same style bits that ReadFont tests, so the two must change together. The node is a
// light handle, so passing it by value still adds to the same document.
void WriteFont(pugi::xml_node parent, const char* name, const TDgrFontSpec& f) {
    pugi::xml_node n = parent.append_child(name);
    n.append_attribute("name") = EncodeUtf8(f.FName).c_str();
    SetInt(n, "height", f.FHeight);
    SetInt(n, "color", f.FColor);
    int st = 0;
    if (f.FStyle.Contains(fsBold)) st |= 1;
    if (f.FStyle.Contains(fsItalic)) st |= 2;
    if (f.FStyle.Contains(fsUnderline)) st |= 4;
    if (f.FStyle.Contains(fsStrikeOut)) st |= 8;
    SetInt(n, "style", st);
}

std::wstring ModuleVerText() {
    // major.minor.build of the engine's file version.
    std::wstring v = SysSeams().moduleVersion();
    std::size_t dots = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == L'.' && ++dots == 3) return v.substr(0, i);
    return v;
}

} // namespace

// The old list and error go first, so a file that does not exist gives an empty list and no error.
// On bad content the themes read before the fault stay in the list, and LoadError says what
// stopped the reading.
void TqvDiagramThemes::Load(const std::wstring& FileName) {
    Clear();
    LoadError.clear();
    FFailedFile.clear();
    if (!IsFile(FileName)) return;
    // Sets the message and the path together; the path is what later makes Save keep a backup.
    auto fail = [&](const std::string& why) {
        LoadError = L"The diagram themes file " + FileName + L" could not be read whole: " + DecodeUtf8(why);
        FFailedFile = FileName;
    };
    std::string bytes;
    if (!LoadFileBytes(FileName, bytes)) {
        fail("it cannot be opened");
        return;
    }
    pugi::xml_document doc;
    const pugi::xml_parse_result ok = doc.load_buffer(bytes.data(), bytes.size());
    if (!ok) {
        fail(std::string("it is not well-formed XML (") + ok.description() + ")");
        return;
    }
    const pugi::xml_node root = doc.document_element();
    // A document without a root element has an empty name here and fails the same test.
    if (std::string(root.name()) != "dbdgrthemes") {
        fail("its root element is not <dbdgrthemes>");
        return;
    }
    try {
        for (pugi::xml_node t = root.first_child(); t; t = t.next_sibling()) {
            // Comments and elements of other names are passed over, so additions to the format do
            // not stop the load.
            if (t.type() != pugi::node_element || std::string(t.name()) != "theme") continue;
            TqvDiagramTheme* theme = NewItem();
            theme->SetName(Wide(Required(t, "name").value()));
            theme->DefConnStyle = TConnPointStyle(Number(t, "connstyle"));
            theme->DefLinkStyle = TLinkLineStyle(Number(t, "linkstyle"));
            // Colour and width of the lines are optional and keep the theme's defaults; the other
            // theme attributes are required.
            if (t.attribute("linkcolor")) theme->LinkColor = TColor(Number(t, "linkcolor"));
            if (t.attribute("linkwidth")) theme->LinkWidth = int(Number(t, "linkwidth"));
            theme->SetComment(Wide(Required(t, "comment").value()));
            for (pugi::xml_node s = t.first_child(); s; s = s.next_sibling()) {
                if (s.type() != pugi::node_element || std::string(s.name()) != "style") continue;
                const std::int64_t id = Number(s, "id");
                // The id indexes the three styles, so one outside 0 to 2 is skipped instead of
                // failing the load. If an id comes twice, the later element overwrites the
                // earlier.
                if (id < 0 || id > 2) continue;
                ReadStyle(s, *theme->DBObjStyles[id]);
            }
        }
    } catch (const EThemeFile& e) {
        fail(e.what());
    }
}

// The whole text is built in memory before the disk is touched, then a backup is made if one is
// due, then the file is written. Each failure throws with its reason, and one in the backup step
// leaves the themes file as it was.
void TqvDiagramThemes::Save(const std::wstring& FileName) {
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("dbdgrthemes");
    root.append_attribute("version") = EncodeUtf8(ModuleVerText()).c_str();
    root.append_attribute("modified") = 1;
    for (const auto& t : *this) {
        pugi::xml_node n = root.append_child("theme");
        // pugixml copies the text, so the temporary string may go at the end of the statement.
        n.append_attribute("name") = EncodeUtf8(t->Name()).c_str();
        SetInt(n, "connstyle", t->DefConnStyle);
        SetInt(n, "linkstyle", t->DefLinkStyle);
        SetInt(n, "linkcolor", t->LinkColor);
        SetInt(n, "linkwidth", t->LinkWidth);
        n.append_attribute("comment") = EncodeUtf8(t->Comment()).c_str();
        for (int i = 0; i < 3; ++i) {
            const TqvDBObjectStyle& s = *t->DBObjStyles[i];
            pugi::xml_node x = n.append_child("style");
            // The array index becomes the id by which Load finds the style again, so the order of
            // DBObjStyles is part of the file format.
            SetInt(x, "id", i);
            SetInt(x, "shape", s.Shape);
            SetInt(x, "shapecolor", s.ShapeColor);
            SetInt(x, "shapecolor2", s.ShapeColor2);
            SetInt(x, "shapegradient", s.ShapeGradient);
            SetInt(x, "pencolor", s.PenColor);
            SetInt(x, "penwidth", s.PenWidth);
            SetInt(x, "penstyle", s.PenStyle);
            SetInt(x, "titleicon", s.TitleIcon);
            SetInt(x, "canexpand", s.CanExpand);
            SetInt(x, "initexpanded", s.InitExpanded);
            SetInt(x, "showcols", s.ShowCols);
            SetInt(x, "showindexes", s.ShowIndexes);
            SetInt(x, "colbgcolor", s.ColBgColor);
            SetInt(x, "idxbgcolor", s.IdxBgColor);
            SetInt(x, "colicons", s.ColIcons);
            SetInt(x, "maxattribues", s.MaxAttribues);
            SetInt(x, "showscoll", s.ShowScoll);
            SetInt(x, "showcoltypes", s.ShowColTypes);
            SetInt(x, "showidxcols", s.ShowIdxCols);
            SetInt(x, "showhiddeninfo", s.ShowHiddenInfo);
            SetInt(x, "showcolnull", s.ShowColNull);
            SetInt(x, "aligncolumns", s.AlignColumns);
            SetInt(x, "datatypecolor", s.DataTypeColor);
            SetInt(x, "nullablecolor", s.NullableColor);
            SetInt(x, "gridcolor", s.GridColor);
            WriteFont(x, "titlefont", s.TitleFont);
            WriteFont(x, "colfont", s.ColFont);
            WriteFont(x, "indexesfont", s.IndexesFont);
        }
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    // A backup is due only when the last load of this very file failed and the file still exists;
    // saving to another path does not touch it.
    if (!FFailedFile.empty() && EqualText(FFailedFile, FileName) && IsFile(FileName)) {
        // The list holds less than the file did: the file stays, as a backup beside the new one.
        std::string old;
        // Without the old bytes there can be no backup, so the save stops here and does not
        // overwrite them. FFailedFile stays set, and the next attempt tries the backup again.
        if (!LoadFileBytes(FileName, old))
            throw std::runtime_error("The diagram themes file " + EncodeUtf8(FileName) +
                                     " cannot be read for its backup");
        const std::string failed = SaveFileWhole(FileName + L".bak", old);
        if (!failed.empty()) throw std::runtime_error("The backup of the diagram themes file failed: " + failed);
    }
    const std::string failed = SaveFileWhole(FileName, out.str());
    if (!failed.empty()) throw std::runtime_error("The diagram themes file cannot be written: " + failed);
    // Cleared only after the write succeeded. From then on the file holds the full list, and later
    // saves do not replace the backup with it.
    if (EqualText(FFailedFile, FileName)) FFailedFile.clear();
}

} // namespace qv
