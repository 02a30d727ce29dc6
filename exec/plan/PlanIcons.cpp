/*
 * Builds the small plan pictures in memory, so no image files are loaded. An index picks a shape
 * family and a main colour from a constant table, and Draw turns the pair into pixels with a few
 * helpers that outline, fill and mark a pixmap. PlanIcon runs Draw for the whole list on its first
 * call and afterwards only hands out references into that list. PlanHeaderMarker keeps its one
 * picture the same way. Later strokes overwrite earlier ones, so the order of the drawing calls is
 * part of each picture.
 */
#include "exec/plan/PlanIcons.h"

#include <array>
#include <cmath>

#include "ui/PixelArt.h"

namespace qv {

namespace {

// The shape of a picture, chosen apart from its colour so that many operators can share one
// drawing. A new family needs its own case in Draw, or its icons stay plain background.
enum TFamily {
    fGeneric,
    fScan,
    fSeek,
    fJoin,
    fInsert,
    fDelete,
    fUpdate,
    fMerge,
    fSpool,
    fCompute,
    fAggregate,
    fSort,
    fFilter,
    fParallel,
    fRemote,
    fLookup,
    fFunction,
    fPrint,
    fStatement
};

// Colours of the objects an operator works on.
const TColor kClustered = RGBColor(0x2B, 0x57, 0x9A), kIndex = RGBColor(0x2E, 0x8B, 0x57),
             kTable = RGBColor(0x8B, 0x5A, 0x2B), kRemote = RGBColor(0x7B, 0x3F, 0x9E),
             kOther = RGBColor(0x50, 0x60, 0x70), kInk = RGBColor(0x20, 0x20, 0x20);

// The colour is only the main one of the picture: details such as arrows, lenses and change marks
// have fixed colours in Draw. Two rows with the same family and the same colour would give
// identical icons.
struct TIconDef {
    TFamily family;
    TColor color;
};

// Index 1-57 in the order of the operator table.
const TIconDef kDefs[58] = {
    {fGeneric, kOther},                    // 0 generic
    {fFilter, kOther},                     // 1 Assert
    {fFilter, kIndex},                     // 2 Bitmap
    {fDelete, kClustered},                 // 3 Clustered Index Delete
    {fInsert, kClustered},                 // 4 Clustered Index Insert
    {fScan, kClustered},                   // 5 Clustered Index Scan
    {fSeek, kClustered},                   // 6 Clustered Index Seek
    {fUpdate, kClustered},                 // 7 Clustered Index Update
    {fMerge, kClustered},                  // 8 Clustered Index Merge
    {fUpdate, kOther},                     // 9 Clustered Update
    {fAggregate, kOther},                  // 10 Collapse
    {fCompute, kOther},                    // 11 Compute Scalar
    {fJoin, kOther},                       // 12 Concatenation
    {fScan, kOther},                       // 13 Constant Scan
    {fScan, RGBColor(0xB0, 0x30, 0x30)},   // 14 Deleted Scan
    {fFilter, kTable},                     // 15 Filter
    {fGeneric, kTable},                    // 16 Generic
    {fJoin, RGBColor(0xC0, 0x60, 0x10)},   // 17 Hash Match
    {fDelete, kIndex},                     // 18 Index Delete
    {fInsert, kIndex},                     // 19 Index Insert
    {fScan, kIndex},                       // 20 Index Scan
    {fSeek, kIndex},                       // 21 Index Seek
    {fSpool, kIndex},                      // 22 Index Spool
    {fUpdate, kIndex},                     // 23 Index Update
    {fScan, RGBColor(0x30, 0x90, 0x30)},   // 24 Inserted Scan
    {fScan, RGBColor(0x80, 0x80, 0x80)},   // 25 Log Row Scan
    {fJoin, kIndex},                       // 26 Merge Interval
    {fJoin, kClustered},                   // 27 Merge Join
    {fJoin, kTable},                       // 28 Nested Loops
    {fInsert, RGBColor(0x20, 0x80, 0xA0)}, // 29 Online Index Insert
    {fParallel, kOther},                   // 30 Parallelism
    {fScan, RGBColor(0xA0, 0x80, 0x20)},   // 31 Parameter Table Scan
    {fPrint, kOther},                      // 32 Print
    {fDelete, kRemote},                    // 33 Remote Delete
    {fScan, RGBColor(0x9E, 0x5F, 0xC0)},   // 34 Remote Index Scan
    {fSeek, kRemote},                      // 35 Remote Index Seek
    {fInsert, kRemote},                    // 36 Remote Insert
    {fRemote, kRemote},                    // 37 Remote Query
    {fScan, kRemote},                      // 38 Remote Scan
    {fUpdate, kRemote},                    // 39 Remote Update
    {fLookup, kTable},                     // 40 RID Lookup
    {fSpool, kOther},                      // 41 Row Count Spool
    {fCompute, kIndex},                    // 42 Segment
    {fCompute, kClustered},                // 43 Sequence
    {fCompute, kTable},                    // 44 Sequence Project
    {fSort, kOther},                       // 45 Sort
    {fFilter, kClustered},                 // 46 Split
    {fAggregate, kClustered},              // 47 Stream Aggregate
    {fFilter, kRemote},                    // 48 Switch
    {fFunction, kIndex},                   // 49 Table-valued function
    {fDelete, kTable},                     // 50 Table Delete
    {fInsert, kTable},                     // 51 Table Insert
    {fScan, kTable},                       // 52 Table Scan
    {fSpool, kTable},                      // 53 Table Spool
    {fUpdate, kTable},                     // 54 Table Update
    {fMerge, kTable},                      // 55 Table Merge
    {fFilter, RGBColor(0xC0, 0x90, 0x00)}, // 56 Top
    {fFunction, kRemote},                  // 57 UDX
};

using pix::Line;

// Draws a one-pixel border that lies inside the w by h area. The - 1 turns a size into the last
// row or column: x 2 with w 12 ends at column 13.
void Frame(TPixmap& p, int x, int y, int w, int h, TColor c) {
    Line(p, x, y, x + w - 1, y, c);
    Line(p, x, y + h - 1, x + w - 1, y + h - 1, c);
    Line(p, x, y, x, y + h - 1, c);
    Line(p, x + w - 1, y, x + w - 1, y + h - 1, c);
}

// A small table: a header band in the colour over white cells with grid lines.
void Table(TPixmap& p, int x, int y, int w, int h, TColor c) {
    // The white fill has to come first, since the border, the band and the grid are painted over
    // it.
    p.Fill(x, y, w, h, clWhite);
    Frame(p, x, y, w, h, c);
    p.Fill(x, y, w, 3, c);
    // Starts below the three header rows and one row of cells, and stops short of the bottom
    // border. With y 3 and h 11 the lines fall on rows 8 and 11; with h 6, as in the join icon,
    // there is no room and none is drawn.
    for (int yy = y + 5; yy < y + h - 1; yy += 3) Line(p, x, yy, x + w - 1, yy, c);
    Line(p, x + w / 2, y + 3, x + w / 2, y + h - 1, c);
}

// The head is two short strokes that meet at x1 from two columns to its left, so the arrow points
// right and x1 must be the larger end.
void Arrow(TPixmap& p, int x0, int y, int x1, TColor c) {
    Line(p, x0, y, x1, y, c);
    Line(p, x1 - 2, y - 2, x1, y, c);
    Line(p, x1 - 2, y + 2, x1, y, c);
}

// Tests the pixels of a whole icon square against the circle, so a disc reaching past the edge is
// simply cut off. The pixmap must be at least kPlanIconSize in both directions.
void Disc(TPixmap& p, double cx, double cy, double r, TColor fill, TColor edge) {
    for (int y = 0; y < kPlanIconSize; ++y)
        for (int x = 0; x < kPlanIconSize; ++x) {
            // Measures from the middle of the pixel, hence the 0.5. With centre 8, 8 and radius
            // 6.5, in row 8 column 12 is at about 4.53 and gets the fill, column 13 at about 5.52
            // gets the edge, and column 14 at about 6.52 is left alone.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= r - 1)
                p.SetPixel(x, y, fill);
            else if (d <= r)
                p.SetPixel(x, y, edge);
        }
}

// Returns a fresh pixmap that starts out entirely in kPlanIconClear, so whatever a case doesn't
// paint remains background.
TPixmap Draw(int index) {
    TPixmap p(kPlanIconSize, kPlanIconSize, kPlanIconClear);
    if (index == 58) { // a statement: a page with lines of text and a folded corner
        const TColor edge = RGBColor(0x40, 0x50, 0x70);
        p.Fill(2, 1, 12, 14, clWhite);
        Frame(p, 2, 1, 12, 14, edge);
        Line(p, 10, 1, 13, 4, edge);
        // Text lines on rows 4, 6, 8, 10 and 12; the last stops at column 8 instead of 11, like
        // the end of a paragraph.
        for (int y = 4; y <= 12; y += 2) Line(p, 4, y, y == 12 ? 8 : 11, y, RGBColor(0x2B, 0x57, 0x9A));
        return p;
    }
    // The table ends at 57 because 58 has already returned above. Any other index, negative ones
    // included, takes row 0, so the array is never read out of bounds.
    const TIconDef d = kDefs[index >= 0 && index < 58 ? index : 0];
    const TColor c = d.color;
    switch (d.family) {
        case fGeneric:
            Disc(p, 8, 8, 6.5, RGBColor(0xE8, 0xEC, 0xF0), c);
            p.Fill(6, 6, 4, 4, c);
            break;
        case fScan:
            Table(p, 1, 3, 10, 11, c);
            // Starts inside the table, which covers columns 1 to 10, so it must be drawn after it
            // to look like rows coming out.
            Arrow(p, 8, 8, 15, kInk);
            break;
        case fSeek:
            Table(p, 1, 3, 10, 11, c);
            Disc(p, 11.5, 10.5, 3.5, RGBColor(0xF0, 0xF8, 0xFF), kInk);
            Line(p, 14, 13, 15, 15, kInk);
            break;
        case fJoin:
            Table(p, 0, 0, 7, 6, c);
            Table(p, 0, 10, 7, 6, c);
            // The two inputs, stacked on the left, run together at column 10, where the single
            // output arrow begins.
            Line(p, 7, 3, 10, 7, kInk);
            Line(p, 7, 12, 10, 8, kInk);
            Arrow(p, 10, 8, 15, kInk);
            break;
        case fInsert:
        case fDelete:
        case fUpdate:
        case fMerge: {
            Table(p, 0, 1, 11, 11, c);
            // The four kinds of change share the table picture and differ by this mark in the
            // lower right; the final colour is the one for fMerge.
            const TColor mark = d.family == fInsert   ? RGBColor(0x10, 0x90, 0x10)
                                : d.family == fDelete ? RGBColor(0xD0, 0x20, 0x20)
                                : d.family == fUpdate ? RGBColor(0xE0, 0xA0, 0x00)
                                                      : RGBColor(0x20, 0x60, 0xD0);
            if (d.family == fInsert) {
                p.Fill(11, 9, 5, 1, mark);
                p.Fill(13, 7, 1, 5, mark);
                // This bar and the next form the plus: columns 10 to 15 on rows 9 and 10, crossed
                // by columns 12 and 13 on rows 7 to 12.
                p.Fill(10, 9, 6, 2, mark);
                p.Fill(12, 7, 2, 6, mark);
            } else if (d.family == fDelete) {
                Line(p, 10, 8, 15, 13, mark);
                Line(p, 15, 8, 10, 13, mark);
                // The second pair of diagonals runs one pixel beside the first to thicken the
                // cross.
                Line(p, 11, 8, 15, 12, mark);
                Line(p, 14, 8, 10, 12, mark);
            } else if (d.family == fUpdate) {
                Line(p, 9, 15, 15, 9, mark);
                Line(p, 10, 15, 15, 10, mark);
                // Set last, because the first stroke has already coloured this pixel; it gives the
                // slanted stroke a dark tip.
                p.SetPixel(9, 15, kInk);
            } else {
                Arrow(p, 9, 11, 15, mark);
                Arrow(p, 9, 14, 15, mark);
            }
            break;
        }
        case fSpool:
            for (int i = 0; i < 3; ++i) {
                // The layers are 4 rows apart but their frames are 5 high, so neighbours share a
                // border row: rows 2 to 6, 6 to 10 and 10 to 14. The middle layer is white to keep
                // them distinct.
                p.Fill(3, 3 + i * 4, 10, 3, i == 1 ? clWhite : c);
                Frame(p, 2, 2 + i * 4, 12, 5, kInk);
            }
            break;
        case fCompute:
            p.Fill(2, 1, 12, 14, RGBColor(0xF4, 0xF4, 0xE8));
            Frame(p, 2, 1, 12, 14, c);
            p.Fill(4, 3, 8, 3, c);
            // Six keys of 2 by 2 pixels, at columns 4, 7 and 10 on rows 8 and 11, which keeps them
            // within the frame.
            for (int r = 0; r < 2; ++r)
                for (int k = 0; k < 3; ++k) p.Fill(4 + k * 3, 8 + r * 3, 2, 2, kInk);
            break;
        case fAggregate: // a sigma
            Line(p, 3, 2, 12, 2, c);
            Line(p, 3, 3, 12, 3, c);
            Line(p, 4, 3, 8, 8, c);
            Line(p, 5, 3, 9, 8, c);
            Line(p, 8, 8, 4, 13, c);
            Line(p, 9, 8, 5, 13, c);
            Line(p, 3, 13, 12, 13, c);
            Line(p, 3, 12, 12, 12, c);
            break;
        case fSort:
            // Bars 3, 5, 7 and 9 pixels wide; the longest ends at column 10, just left of the
            // arrow head.
            for (int i = 0; i < 4; ++i) p.Fill(2, 2 + i * 3, 3 + i * 2, 2, c);
            Line(p, 13, 1, 13, 13, kInk);
            Line(p, 11, 11, 13, 14, kInk);
            Line(p, 15, 11, 13, 14, kInk);
            break;
        case fFilter: // a funnel
            // Each row loses one pixel on both sides, from columns 1 to 14 on row 2 down to
            // columns 7 and 8 on row 8, which is exactly the width of the stem below.
            for (int y = 2; y < 9; ++y) Line(p, 1 + (y - 2), y, 14 - (y - 2), y, c);
            p.Fill(7, 9, 2, 5, c);
            Line(p, 1, 2, 14, 2, kInk);
            break;
        case fParallel:
            for (int i = 0; i < 3; ++i) Arrow(p, 1, 3 + i * 5, 14, i == 1 ? RGBColor(0xC0, 0x60, 0x10) : c);
            break;
        case fRemote:
            Disc(p, 8, 8, 7, RGBColor(0xE0, 0xD0, 0xF0), c);
            Line(p, 1, 8, 14, 8, c);
            Line(p, 8, 1, 8, 14, c);
            // The tall narrow frame stands in for the curved meridians of a globe.
            Frame(p, 5, 2, 6, 12, c);
            break;
        case fLookup:
            Table(p, 0, 2, 10, 12, c);
            Disc(p, 12, 5, 3.5, RGBColor(0xFF, 0xF0, 0xC0), kInk);
            Line(p, 12, 8, 12, 15, kInk);
            Line(p, 12, 12, 14, 12, kInk);
            Line(p, 12, 14, 14, 14, kInk);
            break;
        case fFunction:
            Table(p, 5, 4, 11, 11, c);
            Line(p, 3, 1, 1, 12, kInk);
            Line(p, 2, 4, 5, 4, kInk);
            Line(p, 4, 1, 5, 1, kInk);
            break;
        case fPrint:
            p.Fill(4, 1, 8, 5, clWhite);
            Frame(p, 4, 1, 8, 5, kInk);
            p.Fill(1, 6, 14, 6, c);
            Frame(p, 1, 6, 14, 6, kInk);
            // Painted after the body, whose rows 10 and 11 it covers, so the sheet appears to come
            // out in front.
            p.Fill(4, 10, 8, 5, clWhite);
            Frame(p, 4, 10, 8, 5, kInk);
            break;
        case fStatement:
            break;
    }
    return p;
}

} // namespace

// The reference points into a list that lives until the program ends, so callers may keep it and
// must not free it.
const TPixmap& PlanIcon(int index) {
    // The first call draws all the icons, whichever index is asked for. Initialisation of a local
    // static is guarded by the language, so simultaneous first calls still build the list once.
    static const std::array<TPixmap, kPlanIconCount> icons = [] {
        std::array<TPixmap, kPlanIconCount> a;
        for (int i = 0; i < kPlanIconCount; ++i) a[size_t(i)] = Draw(i);
        return a;
    }();
    // Checks against kPlanIconCount, not the size of the operator table, so that 58 is accepted
    // here.
    return icons[size_t(index >= 0 && index < kPlanIconCount ? index : 0)];
}

const TPixmap& PlanHeaderMarker() {
    static const TPixmap marker = [] {
        // The background is white, not kPlanIconClear, so the marker is an opaque rectangle.
        TPixmap p(10, 12, clWhite);
        const TColor red = RGBColor(0xD0, 0x20, 0x20);
        // All three bars end on row 10, directly above the base line on row 11: 7 + 4, 3 + 8 and 5
        // + 6 each give 11. A change of a bar's top needs the matching change of its height.
        p.Fill(1, 7, 2, 4, red);
        p.Fill(4, 3, 2, 8, red);
        p.Fill(7, 5, 2, 6, red);
        p.Fill(0, 11, 10, 1, RGBColor(0x40, 0x40, 0x40));
        return p;
    }();
    return marker;
}

} // namespace qv
