// What diagrams paint on, without windows: a canvas of paths, pens (alpha, dashes, custom
// patterns), brushes (alpha, the fourteen gradients), text in a layout rectangle and pictures,
// under a transform from diagram units to the device. The Win32 half paints it through GDI+
// (win/DgrGdiPlus); tests record it (TDgrRecordCanvas). Text is measured behind a seam: the
// process's measurer is a fixed-width fake until the Win32 half installs GDI+'s, so sizes that
// follow from text hold the same in portable tests every time.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/SysColors.h"
#include "ui/PanCanvas.h"
#include "ui/diagram/DgrTypes.h"
#include "ui/rtti/Classes.h"
#include "ui/vcl/FontStyles.h"

namespace qv {

// A font as painting takes it. Height follows the forms' rule: negative is the character
// height in pixels.
struct TDgrFontSpec {
    std::wstring FName = L"Tahoma";
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clBlack;
    // The size in pixels, whatever the sign of Height.
    double PixelSize() const { return FHeight < 0 ? -FHeight : FHeight; }
    bool operator==(const TDgrFontSpec& o) const {
        return FName == o.FName && FHeight == o.FHeight && FStyle == o.FStyle && FColor == o.FColor;
    }
};

// The font as diagrams store it (Font.Name, Font.Height, Font.Style, Font.Color).
class TDgrFont : public TPersistent, public TDgrFontSpec {
    QV_CLASS(TDgrFont, TPersistent)
public:
    TDgrFont() = default;
    explicit TDgrFont(const TDgrFontSpec& spec) : TDgrFontSpec(spec) {}
    void Assign(const TPersistent& source) override;
    void SetSpec(const TDgrFontSpec& spec) { static_cast<TDgrFontSpec&>(*this) = spec; }
    const TDgrFontSpec& Spec() const { return *this; }
};

struct TDgrPen {
    TColor color = clBlack;
    int alpha = 255;
    double width = 1;
    TPenStyle style = psSolid;
    std::vector<float> dashPattern; // dash and gap lengths in pen widths; overrides style's
};

struct TDgrBrush {
    TColor color = clWhite;
    int alpha = 255;
    bool clear = false;
    bool gradient = false; // from color to color2 in direction over the filled figure's bounds
    TColor color2 = clWhite;
    TGradientDirection direction = gdTopBottom;
};

// A figure list: moves, lines, cubic curves and elliptic arcs; closed figures fill.
class TDgrPath {
public:
    enum TKind { pkMove, pkLine, pkBezier, pkArc, pkClose };
    struct TElem {
        TKind kind = pkMove;
        TDPoint p[3];                // line: p[0]; bezier: p[0..2]; move: p[0]
        TDRect arcRect;              // arc: the ellipse's rectangle
        double start = 0, sweep = 0; // arc: degrees, clockwise from the x axis
    };
    void MoveTo(TDPoint p) { Push(pkMove, p); }
    void LineTo(TDPoint p) { Push(pkLine, p); }
    void BezierTo(TDPoint c1, TDPoint c2, TDPoint end) { Push(pkBezier, c1, c2, end); }
    void ArcTo(const TDRect& ellipse, double startDeg, double sweepDeg);
    void Close() { Push(pkClose); }
    void AddRect(const TDRect& r);
    // Corner ellipses ew wide and eh high.
    void AddRoundRect(const TDRect& r, double ew, double eh);
    void AddEllipse(const TDRect& r);
    void AddPolygon(const std::vector<TDPoint>& pts);
    void AddPolyline(const std::vector<TDPoint>& pts);
    const std::vector<TElem>& Elems() const { return FElems; }
    bool Empty() const { return FElems.empty(); }
    // The path flattened into polylines (curves and arcs in short segments), one per figure.
    std::vector<std::vector<TDPoint>> Flatten() const;
    TDRect Bounds() const;

private:
    void Push(TKind kind, TDPoint a = {}, TDPoint b = {}, TDPoint c = {}) {
        TElem e;
        e.kind = kind;
        e.p[0] = a;
        e.p[1] = b;
        e.p[2] = c;
        FElems.push_back(e);
    }
    std::vector<TElem> FElems;
};

enum TDgrTrimming { dtrNone, dtrChar, dtrEllipsisChar, dtrEllipsisWord };
struct TDgrTextFormat {
    TTextAlign align = taLeftJustify;
    TTextVAlign valign = tvaTop;
    bool wrap = false;
    TDgrTrimming trimming = dtrNone;
};

// Text widths and heights in diagram units (pixels at 100 %).
class TDgrTextMeasure {
public:
    virtual ~TDgrTextMeasure() = default;
    // The width of the text's bounding box on one line.
    virtual double Width(const std::wstring& text, const TDgrFontSpec& font) = 0;
    // The height the text takes in a layout layoutWidth wide (wrapped at words when wrap).
    virtual double Height(const std::wstring& text, const TDgrFontSpec& font, double layoutWidth, bool wrap) = 0;
};

// The fake: every character ceil(0.6 x size) wide, a line ceil(1.25 x size) high (an 11-pixel
// font: 7 and 14).
class TFixedTextMeasure : public TDgrTextMeasure {
public:
    double Width(const std::wstring& text, const TDgrFontSpec& font) override;
    double Height(const std::wstring& text, const TDgrFontSpec& font, double layoutWidth, bool wrap) override;
};

// The process's measurer; the fixed-width fake until one is set. nullptr puts the fake back.
TDgrTextMeasure& DgrTextMeasure();
void SetDgrTextMeasure(TDgrTextMeasure* measure);

class TDgrCanvas {
public:
    virtual ~TDgrCanvas() = default;
    // The state stack: transform and clip.
    virtual void Save() = 0;
    virtual void Restore() = 0;
    // Later drawing goes through these after the current transform (scale then translate
    // multiply onto it, as GDI+ does in its prepend order).
    virtual void Translate(double dx, double dy) = 0;
    virtual void Scale(double s) = 0;
    virtual void Rotate(double degrees, TDPoint centre) = 0;
    virtual void IntersectClip(const TDRect& r) = 0;
    // Device pixels per unit drawn now: the current transform's scale. Painting leaves out
    // detail too small to see by it.
    virtual double DeviceScale() const { return 1; }

    virtual void FillPath(const TDgrPath& path, const TDgrBrush& brush) = 0;
    virtual void StrokePath(const TDgrPath& path, const TDgrPen& pen) = 0;
    // The text in the layout rectangle by the format, in color.
    virtual void DrawTextRect(const std::wstring& text, const TDRect& layout, const TDgrFontSpec& font, TColor color,
                              const TDgrTextFormat& format) = 0;
    // The picture stretched into dest; transparent pictures leave out their transparent colour.
    virtual void DrawPixmap(const TPixmap& bmp, const TDRect& dest, int alpha = 255) = 0;
    // Measures as the text will be drawn; the default asks the process's measurer.
    virtual double TextWidth(const std::wstring& text, const TDgrFontSpec& font) {
        return DgrTextMeasure().Width(text, font);
    }
    virtual double TextHeight(const std::wstring& text, const TDgrFontSpec& font, double layoutWidth, bool wrap) {
        return DgrTextMeasure().Height(text, font, layoutWidth, wrap);
    }

    // Shorthands over the primitives.
    void FillRect(const TDRect& r, const TDgrBrush& b);
    void Line(TDPoint a, TDPoint b, const TDgrPen& pen);
    void Rectangle(const TDRect& r, const TDgrPen& pen);
};

// A canvas that keeps what was drawn, for the tests of painting: every call as one entry, with
// the transform of the moment applied to its points.
class TDgrRecordCanvas : public TDgrCanvas {
public:
    enum TOp { opFill, opStroke, opText, opPixmap };
    struct TEntry {
        TOp op = opFill;
        TDRect bounds;               // in device units
        std::vector<TDPoint> points; // the flattened path in device units (fill, stroke)
        TDgrBrush brush;
        TDgrPen pen;
        std::wstring text;
        TDgrFontSpec font;
        TColor color = clBlack; // text
        TDgrTextFormat format;
        int pixmapWidth = 0, pixmapHeight = 0, alpha = 255;
        const TPixmap* pixmap = nullptr;
    };
    std::vector<TEntry> entries;

    void Save() override;
    void Restore() override;
    void Translate(double dx, double dy) override;
    void Scale(double s) override;
    void Rotate(double degrees, TDPoint centre) override;
    void IntersectClip(const TDRect& r) override;
    double DeviceScale() const override;
    void FillPath(const TDgrPath& path, const TDgrBrush& brush) override;
    void StrokePath(const TDgrPath& path, const TDgrPen& pen) override;
    void DrawTextRect(const std::wstring& text, const TDRect& layout, const TDgrFontSpec& font, TColor color,
                      const TDgrTextFormat& format) override;
    void DrawPixmap(const TPixmap& bmp, const TDRect& dest, int alpha = 255) override;

    // The texts drawn, in order.
    std::vector<std::wstring> Texts() const;
    // The first text entry with exactly this text; nullptr when none.
    const TEntry* FindText(const std::wstring& text) const;
    TDPoint Map(TDPoint p) const;

private:
    struct TState {
        double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0; // x' = a x + c y + e, y' = b x + d y + f
    };
    TState FCur;
    std::vector<TState> FStack;
};

} // namespace qv
