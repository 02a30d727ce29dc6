// The bird's view of an editor, free of windows: the tall picture of the whole text kept in
// horizontal stripes, a captured page reduced by the scale (blocks of pixels averaged), where a
// capture goes and where the frame of the visible part lies, which lines a rebuild scrolls
// through, and the editor's top line for a press or drag in the picture. The pane
// (aids/win) captures the editor's paints and draws through these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Geometry.h"
#include "foundation/PageBlock.h"
#include "ui/PanCanvas.h"

namespace qv {

constexpr int kBirdBufW = 800, kBirdBufH = 1600; // the capture buffer
constexpr int kBirdAskLines = 4000;              // a forced rebuild of more lines asks first
constexpr int kBirdNearLines = 1000;             // a rebuild of more lines captures around the view only

// Reduces the w x h area at the top-left of buf in place: each block of scale x scale pixels
// (smaller at the right and bottom edges) becomes one pixel with the average of each channel,
// written from the top-left. The reduced size goes to outW x outH.
void ShrinkPixels(TPixmap& buf, int w, int h, int scale, int& outW, int& outH);

// The picture in stripes of stripeH rows; a stripe is made on first use, as wide as the
// picture and as high as a stripe (the last: the rest of the picture), filled with the brush.
// A stripe keeps three bytes a pixel (red, green, blue: all a colour of the picture has); a
// 10,000-line script makes a picture of some 6 million pixels, and the first rebuild pays for
// every fresh page of it. So the stripes share one block of system memory in stripe order
// (large pages where the system gives them), kept across rebuilds while it is large enough.
class TBirdPicture {
public:
    explicit TBirdPicture(int stripeH, TColor brush)
        : FStripeH(stripeH > 0 ? stripeH : 2000), FBrush(brush & 0xFFFFFF) {}
    int Width() const { return FW; }
    int Height() const { return FH; }
    int StripeCount() const { return int(FStripes.size()); }
    bool StripeMade(int i) const { return i >= 0 && i < StripeCount() && !FStripes[size_t(i)].Empty(); }
    // Empties the picture; the stripes' memory is kept for the next rebuild (a rebuild clears
    // first, and memory never touched before costs more than the drawing into it).
    void Clear();
    // Keeps height / stripeH + 1 stripes, each of the new width; the last as high as the rest.
    void Resize(int w, int h);
    // Moves the rows from picture row pos on by delta (down when positive) inside each stripe
    // from the one holding pos (content never crosses a stripe border); uncovered rows get the brush.
    void Scroll(int pos, int delta);
    // Copies the w x h top-left of src to (x, y), making the stripes it touches.
    void Save(const TPixmap& src, int x, int y, int w, int h);
    // A pixel of the picture (the brush where no stripe is made or outside it).
    TColor Pixel(int x, int y) const;

private:
    struct TStripe {
        int width = 0, height = 0;
        std::uint8_t* px = nullptr; // rows top-down, 3 bytes a pixel, in FBlock
        bool Empty() const { return px == nullptr; }
        std::uint8_t* Row(int y) { return px + size_t(y) * size_t(width) * 3; }
        const std::uint8_t* Row(int y) const { return px + size_t(y) * size_t(width) * 3; }
    };
    int StripeHeight(int i) const;
    TStripe& Stripe(int i);
    void FillBrush(std::uint8_t* at, size_t pixels) const;
    size_t SlotBytes(int w) const { return size_t(w) * size_t(FStripeH) * 3; }
    int FStripeH;
    TColor FBrush;
    int FW = 0, FH = 0;
    std::vector<TStripe> FStripes;
    TPageBlock FBlock; // stripe i at i * SlotBytes(FW)
};

// The visible part of the editor in picture coordinates (x, y, width, height).
struct TBirdFrame {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TBirdFrame&) const = default;
};

// What one capture of the visible page takes and where it goes; empty when the text has no height.
struct TBirdCapture {
    bool empty = true;
    TRect area;    // the text area of the editor's client (gutter and syntax bar left out, buffer-sized)
    int textH = 0; // the whole text's height in pixels
    int picW = 0, picH = 0;
    TBirdFrame frame;
};
// client: the editor's client; firstChar: where the text's first character is drawn (negative
// y when scrolled); lastLine: where the last line starts.
TBirdCapture BirdCaptureAt(TRect client, int gutterW, int synBarW, TPoint firstChar, TPoint lastLine, int scale);

// The pane's vertical offset that keeps the frame in view (auto scroll).
int BirdAutoScroll(int offset, int viewH, const TBirdFrame& f);
// The offset that puts the frame's middle in the pane's middle, within 0..maxOffset.
int BirdCentreOffset(int viewH, const TBirdFrame& f, int maxOffset);

// The lines a rebuild scrolls through; single: one capture is enough (the text fits).
struct TBirdRange {
    bool single = false;
    int first = 0, last = 0;
};
TBirdRange BirdRebuildRange(bool force, int lineCnt, int linesPerPage, int topLine, int scale);
// The question before a forced rebuild of more than kBirdAskLines lines.
std::wstring BirdAskText(int lineCnt);

// The mouse on the picture (y in picture coordinates; linePer: lines per page + 1).
// A press outside the frame: the top line that puts the pressed place in the middle.
int BirdPressLine(int y, int lineCnt, int linePer, int picH, bool belowFrame, bool dimEdit);
// A drag: the top line that keeps the grabbed point (focusOffs of the frame's height) under the mouse.
int BirdDragLine(int y, int lineCnt, int linePer, int picH, double focusOffs, bool down, bool dimEdit);

} // namespace qv
