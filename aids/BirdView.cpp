#include "aids/BirdView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qv {

namespace {

int Round(double v) { return int(std::lround(v)); }

// a * b / c rounded, without overflow for editor sizes.
int MulDivRound(int a, int b, int c) {
    if (c == 0) return 0;
    const std::int64_t n = std::int64_t(a) * b;
    const std::int64_t q = (n >= 0 ? n + c / 2 : n - c / 2) / c;
    return int(q);
}

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// Adds a row's pixels to the column sums, red and blue packed in rb. Four columns a step: at
// -O2 the compiler makes vector code of a loop whose count is a multiple of its width only.
void AddColumns(const TColor* __restrict row, std::uint32_t* __restrict rb, std::uint32_t* __restrict g, size_t cols) {
    size_t x = 0;
    for (; x + 4 <= cols; x += 4) {
        rb[x] += std::uint32_t(row[x]) & 0xFF00FFu, rb[x + 1] += std::uint32_t(row[x + 1]) & 0xFF00FFu;
        rb[x + 2] += std::uint32_t(row[x + 2]) & 0xFF00FFu, rb[x + 3] += std::uint32_t(row[x + 3]) & 0xFF00FFu;
        g[x] += (std::uint32_t(row[x]) >> 8) & 0xFFu, g[x + 1] += (std::uint32_t(row[x + 1]) >> 8) & 0xFFu;
        g[x + 2] += (std::uint32_t(row[x + 2]) >> 8) & 0xFFu, g[x + 3] += (std::uint32_t(row[x + 3]) >> 8) & 0xFFu;
    }
    for (; x < cols; ++x) rb[x] += std::uint32_t(row[x]) & 0xFF00FFu, g[x] += (std::uint32_t(row[x]) >> 8) & 0xFFu;
}

} // namespace

void ShrinkPixels(TPixmap& buf, int w, int h, int scale, int& outW, int& outH) {
    w = std::min(w, buf.width), h = std::min(h, buf.height);
    scale = std::max(1, scale);
    outW = w > 0 ? (w + scale - 1) / scale : 0;
    outH = h > 0 ? (h + scale - 1) / scale : 0;
    // Two passes per block row: first each input column is summed down the block's rows
    // (AddColumns, vector code over whole rows), then the column sums of each block are added
    // up and divided. Red and blue travel together in one word: a block of at most 10 x 10
    // pixels keeps each sum below 2^16. Each output row lies at or above the first row of its
    // block, so writing in place never overwrites a row still to be read.
    const size_t cols = size_t(std::max(0, w));
    const bool packed = scale <= 10;
    std::vector<std::uint32_t> rb, g;
    std::vector<std::uint64_t> r64, g64, b64;
    if (packed)
        rb.resize(cols), g.resize(cols);
    else
        r64.resize(cols), g64.resize(cols), b64.resize(cols);
    for (int oy = 0; oy < outH; ++oy) {
        const int y0 = oy * scale, y1 = std::min(h, y0 + scale);
        for (int y = y0; y < y1; ++y) {
            const TColor* row = &buf.px[size_t(y) * size_t(buf.width)];
            if (packed) {
                if (y == y0) std::fill(rb.begin(), rb.end(), 0u), std::fill(g.begin(), g.end(), 0u);
                AddColumns(row, rb.data(), g.data(), cols);
            } else {
                if (y == y0)
                    std::fill(r64.begin(), r64.end(), 0), std::fill(g64.begin(), g64.end(), 0),
                        std::fill(b64.begin(), b64.end(), 0);
                for (size_t x = 0; x < cols; ++x)
                    r64[x] += row[x] & 0xFF, g64[x] += (row[x] >> 8) & 0xFF, b64[x] += (row[x] >> 16) & 0xFF;
            }
        }
        TColor* out = &buf.px[size_t(oy) * size_t(buf.width)];
        const std::uint32_t rows = std::uint32_t(y1 - y0);
        // A whole block's count is the same along the row: its division becomes a multiply by
        // the rounded-up reciprocal, exact here because a sum stays below 2^16 and a count at or
        // below 100 never leaves a remainder within 2^-16 of the next whole number.
        const std::uint32_t nWhole = rows * std::uint32_t(scale);
        const std::uint64_t inv = ((std::uint64_t(1) << 32) + nWhole - 1) / nWhole;
        for (int ox = 0; ox < outW; ++ox) {
            const int x0 = ox * scale, x1 = std::min(w, x0 + scale);
            const std::uint32_t n = rows * std::uint32_t(x1 - x0);
            std::uint32_t r, gg, b;
            if (packed) {
                std::uint32_t srb = 0, sg = 0;
                for (int x = x0; x < x1; ++x) srb += rb[size_t(x)], sg += g[size_t(x)];
                if (n == nWhole) {
                    r = std::uint32_t(((srb & 0xFFFFu) * inv) >> 32), b = std::uint32_t(((srb >> 16) * inv) >> 32),
                    gg = std::uint32_t((sg * inv) >> 32);
                } else {
                    r = (srb & 0xFFFFu) / n, b = (srb >> 16) / n, gg = sg / n;
                }
            } else {
                std::uint64_t sr = 0, sgg = 0, sb = 0;
                for (int x = x0; x < x1; ++x) sr += r64[size_t(x)], sgg += g64[size_t(x)], sb += b64[size_t(x)];
                r = std::uint32_t(sr / n), gg = std::uint32_t(sgg / n), b = std::uint32_t(sb / n);
            }
            out[ox] = TColor(r | (gg << 8) | (b << 16));
        }
    }
    ++buf.version;
}

void TBirdPicture::Clear() {
    // The block stays for the next rebuild: memory never touched before costs more than the
    // drawing into it.
    FStripes.clear();
    FW = FH = 0;
}

int TBirdPicture::StripeHeight(int i) const {
    return i + 1 < StripeCount() ? FStripeH : std::max(0, FH - i * FStripeH);
}

namespace {

void PutPixel(std::uint8_t* d, TColor c) {
    d[0] = std::uint8_t(c), d[1] = std::uint8_t(c >> 8), d[2] = std::uint8_t(c >> 16);
}

TColor GetPixel(const std::uint8_t* d) { return TColor(d[0] | (d[1] << 8) | (d[2] << 16)); }

} // namespace

void TBirdPicture::FillBrush(std::uint8_t* at, size_t pixels) const {
    for (size_t i = 0; i < pixels; ++i) PutPixel(at + i * 3, FBrush);
}

TBirdPicture::TStripe& TBirdPicture::Stripe(int i) {
    TStripe& s = FStripes[size_t(i)];
    if (s.Empty()) {
        if (FBlock.size() < SlotBytes(FW) * FStripes.size()) {
            // Resize keeps the block as large as the stripes need; a picture made without it
            // (or grown past it) takes a block now, keeping the stripes made so far.
            TPageBlock b(SlotBytes(FW) * FStripes.size());
            for (size_t k = 0; k < FStripes.size(); ++k)
                if (TStripe& o = FStripes[k]; !o.Empty()) {
                    std::memcpy(b.data() + k * SlotBytes(FW), o.px, size_t(o.width) * size_t(o.height) * 3);
                    o.px = b.data() + k * SlotBytes(FW);
                }
            FBlock = std::move(b);
        }
        s.width = FW, s.height = std::max(1, StripeHeight(i));
        s.px = FBlock.data() + size_t(i) * SlotBytes(FW);
        FillBrush(s.px, size_t(s.width) * size_t(s.height));
    }
    return s;
}

void TBirdPicture::Resize(int w, int h) {
    w = std::max(0, w), h = std::max(0, h);
    const int n = h / FStripeH + 1;
    const int oldW = FW;
    std::vector<TStripe> old = std::move(FStripes);
    FStripes.assign(size_t(n), TStripe{});
    FW = w, FH = h;
    bool anyMade = false;
    for (int i = 0; i < n && i < int(old.size()); ++i) anyMade |= !old[size_t(i)].Empty();
    const size_t need = SlotBytes(w) * size_t(n);
    if (!anyMade) {
        if (FBlock.size() < need) FBlock = TPageBlock(need);
        return;
    }
    // The made stripes keep their rows (cut or widened with the brush) in the new layout; a
    // new block when the old one is too small or the width changed (the slots move).
    TPageBlock fresh;
    if (FBlock.size() < need || w != oldW) fresh = TPageBlock(need);
    std::uint8_t* base = fresh.empty() ? FBlock.data() : fresh.data();
    for (int i = 0; i < n && i < int(old.size()); ++i) {
        const TStripe& o = old[size_t(i)];
        if (o.Empty()) continue;
        TStripe& t = FStripes[size_t(i)];
        t.width = w, t.height = std::max(1, StripeHeight(i));
        t.px = base + size_t(i) * SlotBytes(w);
        if (t.px == o.px && t.width == o.width) {
            // In place: only rows the stripe gained need the brush.
            if (t.height > o.height) FillBrush(t.Row(o.height), size_t(t.height - o.height) * size_t(w));
            continue;
        }
        FillBrush(t.px, size_t(w) * size_t(t.height));
        const size_t keep = size_t(std::min(w, o.width)) * 3;
        for (int y = 0; y < std::min(t.height, o.height); ++y) std::memcpy(t.Row(y), o.Row(y), keep);
    }
    if (!fresh.empty()) FBlock = std::move(fresh);
}

void TBirdPicture::Scroll(int pos, int delta) {
    if (delta == 0 || pos < 0) return;
    for (int i = pos / FStripeH; i < StripeCount(); ++i) {
        if (!StripeMade(i)) continue;
        TStripe& s = FStripes[size_t(i)];
        const int from = i == pos / FStripeH ? pos - i * FStripeH : 0;
        const int n = s.height - from;
        if (n <= 0) continue;
        const size_t rowBytes = size_t(s.width) * 3;
        std::uint8_t* base = s.Row(from);
        if (std::abs(delta) >= n) {
            FillBrush(base, size_t(n) * size_t(s.width));
        } else if (delta > 0) {
            std::memmove(base + size_t(delta) * rowBytes, base, size_t(n - delta) * rowBytes);
            FillBrush(base, size_t(delta) * size_t(s.width));
        } else {
            std::memmove(base, base + size_t(-delta) * rowBytes, size_t(n + delta) * rowBytes);
            FillBrush(base + size_t(n + delta) * rowBytes, size_t(-delta) * size_t(s.width));
        }
    }
}

void TBirdPicture::Save(const TPixmap& src, int x, int y, int w, int h) {
    w = std::min(w, src.width), h = std::min(h, src.height);
    const int c0 = std::max(0, -x), c1 = std::min(w, FW - x); // the columns inside the picture
    if (c1 <= c0) return;
    for (int row = 0; row < h; ++row) {
        const int py = y + row;
        if (py < 0 || py >= FH) continue;
        const int i = py / FStripeH;
        if (i >= StripeCount()) break;
        TStripe& s = Stripe(i);
        const int sy = py - i * FStripeH;
        if (sy >= s.height) continue;
        const TColor* from = &src.px[size_t(row) * size_t(src.width)];
        std::uint8_t* to = s.Row(sy) + size_t(x + c0) * 3;
        for (int c = c0; c < c1; ++c, to += 3) PutPixel(to, from[c]);
    }
}

TColor TBirdPicture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= FW || y >= FH) return FBrush;
    const int i = y / FStripeH;
    if (!StripeMade(i)) return FBrush;
    const TStripe& s = FStripes[size_t(i)];
    const int sy = y - i * FStripeH;
    return x < s.width && sy < s.height ? GetPixel(s.Row(sy) + size_t(x) * 3) : FBrush;
}

TBirdCapture BirdCaptureAt(TRect client, int gutterW, int synBarW, TPoint firstChar, TPoint lastLine, int scale) {
    TBirdCapture c;
    scale = std::max(1, scale);
    TRect a = client;
    a.left += gutterW;
    a.right -= synBarW;
    a.right = std::min(a.right, a.left + kBirdBufW);
    a.bottom = std::min(a.bottom, kBirdBufH);
    c.area = a;
    c.textH = lastLine.y - firstChar.y + (a.bottom - a.top);
    if (c.textH < 0 || a.right <= a.left || a.bottom <= a.top) return c;
    c.empty = false;
    const int w = a.right - a.left;
    c.picW = Round(double(w) / scale);
    c.picH = Round(double(c.textH) / scale);
    c.frame = {Round(double(a.left - firstChar.x) / scale), Round(double(-firstChar.y) / scale), c.picW,
               Round(double(a.bottom - a.top) / scale)};
    return c;
}

int BirdAutoScroll(int offset, int viewH, const TBirdFrame& f) {
    if (f.y < offset + 10) return std::max(0, f.y - 10);
    if (f.y + f.h > offset + viewH - 20) return f.y + f.h - viewH + 20;
    return offset;
}

int BirdCentreOffset(int viewH, const TBirdFrame& f, int maxOffset) {
    return Clamp(f.y + f.h / 2 - viewH / 2, 0, std::max(0, maxOffset));
}

TBirdRange BirdRebuildRange(bool force, int lineCnt, int linesPerPage, int topLine, int scale) {
    TBirdRange r;
    if (linesPerPage <= 0 || linesPerPage >= lineCnt) {
        r.single = true;
        return r;
    }
    r.first = 0, r.last = lineCnt;
    if (!force && lineCnt > kBirdNearLines) {
        r.first = std::max(0, topLine - linesPerPage * scale);
        r.last = std::min(lineCnt, r.first + 2 * linesPerPage * scale);
    }
    return r;
}

std::wstring BirdAskText(int lineCnt) {
    return L"Current file has " + std::to_wstring(lineCnt) +
           L" lines. Preparing Bird's View display for this file may take a while.\n\nAre you sure you want to "
           L"continue?";
}

int BirdPressLine(int y, int lineCnt, int linePer, int picH, bool belowFrame, bool dimEdit) {
    if (picH <= 0 || lineCnt <= 0) return 0;
    int top = MulDivRound(y, lineCnt + linePer, picH) - linePer / 2;
    if (belowFrame && dimEdit) top += linePer;
    return Clamp(top, 0, lineCnt - 1);
}

int BirdDragLine(int y, int lineCnt, int linePer, int picH, double focusOffs, bool down, bool dimEdit) {
    if (picH <= 0 || lineCnt <= 0) return 0;
    int top = Round(double(y) * (lineCnt + linePer) / picH - linePer * focusOffs);
    if (down && dimEdit) top += linePer;
    return Clamp(top, 0, lineCnt - 1);
}

} // namespace qv
