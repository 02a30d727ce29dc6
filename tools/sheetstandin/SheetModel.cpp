#include "tools/sheetstandin/SheetModel.h"

#include <xlsxwriter.h>
#include <xlsxwriter/xmlwriter.h>
#include <zlib.h>

#include <cstdarg>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "foundation/TextCodec.h"
#include "tools/sheetstandin/ParallelDeflate.h"

#ifdef QV_LXW_DTOA
// The library is built with its own locale-independent number formatting (scripts/deps.sh),
// which its header declares only for its own build.
#undef lxw_sprintf_dbl
extern "C" int lxw_sprintf_dbl(char* data, double number);
#endif

#ifdef _WIN32
// Four calls of libxlsxwriter are wrapped at the link (-Wl,--wrap, CMakeLists.txt), for the
// stand-in's own link only.
//
// A large sheet passes through the library's temporary files three times (its rows, the
// sheet's XML, the zip's input); with the C library's 4 KB buffers each pass is hundreds of
// thousands of system calls. Its temporary files get 1 MB buffers.
extern "C" FILE* __real_lxw_tmpfile(char* tmpdir);
extern "C" FILE* __wrap_lxw_tmpfile(char* tmpdir) {
    FILE* f = __real_lxw_tmpfile(tmpdir);
    if (f) std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
    return f;
}

//
// The library writes every cell with fprintf. MinGW's C99 printf, which it is built with, hands
// a stream its output a character at a time through fputc, and each fputc takes and releases
// the stream's lock: most of a large workbook's save went on those locks. The text is formatted
// into memory here and written with one fwrite. The formats of its cells and tags use only
// %s, %d, %u and %c, which are formatted here directly; any other format goes through the C
// library's formatter.
namespace {

// Text formatted into a buffer on the stack, moved to the heap only when it outgrows it. Short
// pieces (a cell's are a few bytes) are copied here; the C library's copy costs a call each.
class TFormatted {
public:
    void Put(const char* s, std::size_t n) {
        if (big_.empty() && len_ + n <= sizeof local_) {
            char* d = local_ + len_;
            if (n < 32) {
                for (std::size_t i = 0; i < n; ++i) d[i] = s[i];
            } else {
                std::memcpy(d, s, n);
            }
        } else {
            if (big_.empty()) big_.assign(local_, len_);
            big_.append(s, n);
        }
        len_ += n;
    }
    void PutInt(long long v) {
        char t[24];
        char* e = t + sizeof t;
        char* p = e;
        unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0) *--p = '-';
        Put(p, std::size_t(e - p));
    }
    const char* Data() const { return big_.empty() ? local_ : big_.data(); }
    std::size_t Size() const { return len_; }

private:
    char local_[1024];
    std::size_t len_ = 0;
    std::string big_;
};

std::size_t Length(const char* s) {
    std::size_t n = 0;
    while (s[n]) ++n;
    return n;
}

// Whether format's conversions are all plain %s, %d, %i, %u, %c or %%.
bool SimpleFormat(const char* format) {
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        const char k = *++p;
        if (k != 's' && k != 'd' && k != 'i' && k != 'u' && k != 'c' && k != '%') return false;
    }
    return true;
}

// Formats a simple format (SimpleFormat) as printf does.
void FormatSimple(TFormatted& out, const char* format, va_list args) {
    const char* p = format;
    for (;;) {
        const char* pc = p;
        while (*pc && *pc != '%') ++pc;
        out.Put(p, std::size_t(pc - p));
        if (!*pc) return;
        switch (pc[1]) {
            case 's': {
                const char* s = va_arg(args, const char*);
                if (!s) s = "(null)";
                out.Put(s, Length(s));
                break;
            }
            case 'd':
            case 'i':
                out.PutInt(va_arg(args, int));
                break;
            case 'u':
                out.PutInt(va_arg(args, unsigned));
                break;
            case 'c': {
                const char c = char(va_arg(args, int));
                out.Put(&c, 1);
                break;
            }
            default:
                out.Put("%", 1);
                break;
        }
        p = pc + 2;
    }
}

} // namespace

extern "C" int __wrap___mingw_vfprintf(FILE* stream, const char* format, va_list args) {
    if (SimpleFormat(format)) {
        TFormatted out;
        FormatSimple(out, format, args);
        const std::size_t n = out.Size();
        return std::fwrite(out.Data(), 1, n, stream) == n ? int(n) : -1;
    }
    char local[1024];
    va_list again;
    va_copy(again, args);
    int n = __mingw_vsnprintf(local, sizeof local, format, args);
    if (n >= 0 && std::size_t(n) < sizeof local) {
        if (std::fwrite(local, 1, std::size_t(n), stream) != std::size_t(n)) n = -1;
    } else if (n >= 0) {
        std::string big(std::size_t(n) + 1, '\0');
        __mingw_vsnprintf(big.data(), big.size(), format, again);
        if (std::fwrite(big.data(), 1, std::size_t(n), stream) != std::size_t(n)) n = -1;
    }
    va_end(again);
    return n;
}

// Every cell's name and every number attribute is made with snprintf("%d"), which the C
// library's formatter makes slowly; a simple format is formatted here, as snprintf would.
extern "C" int __wrap_snprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n;
    if (SimpleFormat(format)) {
        TFormatted out;
        FormatSimple(out, format, args);
        n = int(out.Size());
        if (size > 0) {
            const std::size_t k = std::min(out.Size(), size - 1);
            std::memcpy(buffer, out.Data(), k);
            buffer[k] = '\0';
        }
    } else {
        n = __mingw_vsnprintf(buffer, size, format, args);
    }
    va_end(args);
    return n;
}

// Each XML attribute the library writes (two or more a row) is copied with strncpy into fields
// of 2080 bytes, whose rest strncpy fills with zeros; the C library's strncpy fills them a byte
// at a time. The same copy, with the rest filled at once.
extern "C" char* __wrap_strncpy(char* dest, const char* src, std::size_t count) {
    const std::size_t n = strnlen(src, count);
    std::memcpy(dest, src, n);
    if (n < count) std::memset(dest + n, 0, count - n);
    return dest;
}

// Every attribute of a tag (a row's number, a cell's name, style and type) is a new record of
// two 2080-byte fields, each filled by strncpy: the text and then zeros to the field's end. The
// fields are only ever read as C strings, so the records are made here with the texts copied
// (cut at the same length) and nothing written past their ends.
namespace {

void CopyAttr(char* dest, const char* src) {
    std::size_t n = 0;
    while (n < LXW_MAX_ATTRIBUTE_LENGTH - 1 && src[n]) {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = '\0';
}

} // namespace

extern "C" xml_attribute* __wrap_lxw_new_attribute_str(const char* key, const char* value) {
    auto* a = static_cast<xml_attribute*>(std::malloc(sizeof(xml_attribute)));
    if (!a) return nullptr;
    CopyAttr(a->key, key);
    CopyAttr(a->value, value);
    return a;
}

extern "C" xml_attribute* __wrap_lxw_new_attribute_int(const char* key, uint32_t value) {
    auto* a = static_cast<xml_attribute*>(std::malloc(sizeof(xml_attribute)));
    if (!a) return nullptr;
    CopyAttr(a->key, key);
    TFormatted out;
    out.PutInt(int(value)); // as the library's "%d"
    std::memcpy(a->value, out.Data(), out.Size());
    a->value[out.Size()] = '\0';
    return a;
}

// The workbook's parts are zipped at zlib's level 2 with a smaller hash (memory level 5): the
// library's bundled zip asks for the default level, which spends a large part of the save in
// the compressor. Level 2 with that hash takes fewer instructions than the fastest level with
// the default hash and makes smaller files (a large sheet's XML shrinks to about 15 % of its
// size, against 13 % at the default level and 17 % at the fastest).
//
// The zip's raw deflate streams (each part of the workbook) are compressed in blocks on several
// threads (ParallelDeflate.h): a large sheet's part is most of the save.
extern "C" int __real_deflateInit2_(z_streamp strm, int level, int method, int windowBits, int memLevel, int strategy,
                                    const char* version, int streamSize);
extern "C" int __wrap_deflateInit2_(z_streamp strm, int level, int method, int windowBits, int memLevel, int strategy,
                                    const char* version, int streamSize) {
    if (level == Z_DEFAULT_COMPRESSION) level = 2, memLevel = 5;
    if (windowBits == -MAX_WBITS && method == Z_DEFLATED && strategy == Z_DEFAULT_STRATEGY &&
        streamSize == int(sizeof(z_stream)))
        return qv::ParallelDeflateInit(strm, level, memLevel);
    return __real_deflateInit2_(strm, level, method, windowBits, memLevel, strategy, version, streamSize);
}

extern "C" int __real_deflate(z_streamp strm, int flush);
extern "C" int __wrap_deflate(z_streamp strm, int flush) {
    return qv::IsParallelDeflate(strm) ? qv::ParallelDeflate(strm, flush) : __real_deflate(strm, flush);
}

extern "C" int __real_deflateEnd(z_streamp strm);
extern "C" int __wrap_deflateEnd(z_streamp strm) {
    return qv::IsParallelDeflate(strm) ? qv::ParallelDeflateEnd(strm) : __real_deflateEnd(strm);
}
#endif

namespace qv {

namespace {

// Rows kept in memory before the oldest move to the temporary file: two blocks of the
// engine's writes, so a block never reads back what it just wrote.
constexpr std::size_t kHotRows = 1024;

void Put(std::string& b, const void* p, std::size_t n) { b.append(static_cast<const char*>(p), n); }

template <class T>
T Take(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

} // namespace

TSheetModel::TSheetModel() = default;

TSheetModel::~TSheetModel() {
    if (file_) std::fclose(file_);
}

int TSheetModel::PhysOf(int r, bool create) {
    if (r < 1) return -1;
    if (std::size_t(r) > rowMap_.size()) {
        if (!create) return -1;
        rowMap_.resize(std::size_t(r), -1);
    }
    int32_t& p = rowMap_[std::size_t(r) - 1];
    if (p < 0 && create) {
        p = nextPhys_++;
        spilled_.emplace_back(-1, 0);
    }
    return p;
}

bool TSheetModel::ReadSpilled(int phys, TRow& row) {
    const auto [off, len] = spilled_[std::size_t(phys)];
    if (off < 0 || !file_) return false;
    rowBytes_.resize(len);
    const bool there = filePos_ == off || std::fseek(file_, long(off), SEEK_SET) == 0;
    filePos_ = -1;
    if (!there || std::fread(rowBytes_.data(), 1, len, file_) != len) return false;
    filePos_ = off + len;
    const char* p = rowBytes_.data();
    const uint32_t n = Take<uint32_t>(p);
    row.resize(n);
    for (TSheetCell& c : row) {
        c.kind = TSheetCellKind(Take<uint8_t>(p));
        c.quotePrefix = Take<uint8_t>(p) != 0;
        if (c.kind == ckText || c.kind == ckFormula) {
            const uint32_t k = Take<uint32_t>(p);
            c.text.assign(reinterpret_cast<const wchar_t*>(p), k);
            p += k * sizeof(wchar_t);
        } else {
            c.text.clear();
            c.num = c.kind != ckEmpty ? Take<double>(p) : 0;
        }
    }
    return true;
}

TSheetModel::TRow& TSheetModel::HotRow(int phys) {
    auto it = hot_.find(phys);
    if (it != hot_.end()) return it->second;
    TRow row;
    if (ReadSpilled(phys, row))
        spilled_[std::size_t(phys)].first = -1;
    else
        row.clear();
    auto placed = hot_.emplace(phys, std::move(row)).first;
    if (hot_.size() > kHotRows) {
        SpillSome(phys);
        placed = hot_.find(phys);
    }
    return placed->second;
}

void TSheetModel::SpillSome(int32_t keep) {
    if (!file_) {
        file_ = std::tmpfile();
        if (!file_) return; // no temporary file: every row stays in memory
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    std::vector<int32_t> ids;
    ids.reserve(hot_.size());
    for (const auto& [id, row] : hot_)
        if (id != keep) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    ids.resize(ids.size() / 2);
    std::string& b = rowBytes_;
    for (int32_t id : ids) {
        const TRow& row = hot_[id];
        b.clear();
        const uint32_t n = uint32_t(row.size());
        Put(b, &n, sizeof n);
        for (const TSheetCell& c : row) {
            const uint8_t k = c.kind, q = c.quotePrefix;
            Put(b, &k, 1);
            Put(b, &q, 1);
            if (c.kind == ckText || c.kind == ckFormula) {
                const uint32_t len = uint32_t(c.text.size());
                Put(b, &len, sizeof len);
                Put(b, c.text.data(), c.text.size() * sizeof(wchar_t));
            } else if (c.kind != ckEmpty) {
                Put(b, &c.num, sizeof c.num);
            }
        }
        if (filePos_ != fileEnd_ && std::fseek(file_, long(fileEnd_), SEEK_SET) != 0) return;
        filePos_ = -1;
        if (std::fwrite(b.data(), 1, b.size(), file_) != b.size()) return; // the rest stays in memory
        filePos_ = fileEnd_ + int64_t(b.size());
        spilled_[std::size_t(id)] = {fileEnd_, uint32_t(b.size())};
        fileEnd_ += int64_t(b.size());
        hot_.erase(id);
    }
}

TSheetCell TSheetModel::Cell(int r, int c) {
    const int phys = PhysOf(r, false);
    if (phys < 0 || c < 1) return {};
    const TRow& row = HotRow(phys);
    return std::size_t(c) <= row.size() ? row[std::size_t(c) - 1] : TSheetCell{};
}

const std::vector<TSheetCell>* TSheetModel::RowCells(int r) {
    const int phys = PhysOf(r, false);
    if (phys < 0) return nullptr;
    if (auto it = hot_.find(phys); it != hot_.end()) return &it->second;
    if (!ReadSpilled(phys, scratch_)) scratch_.clear();
    return &scratch_;
}

void TSheetModel::SetCell(int r, int c, TSheetCell cell) {
    if (cell.kind == ckEmpty) {
        const int phys = PhysOf(r, false);
        if (phys < 0) return;
        TRow& row = HotRow(phys);
        if (std::size_t(c) <= row.size()) row[std::size_t(c) - 1] = TSheetCell{};
        return;
    }
    TRow& row = HotRow(PhysOf(r, true));
    if (row.size() < std::size_t(c)) row.resize(std::size_t(c));
    row[std::size_t(c) - 1] = std::move(cell);
    Widen(r, c, c);
}

void TSheetModel::Widen(int r, int c1, int c2) {
    minRow_ = minRow_ == 0 ? r : std::min(minRow_, r);
    minCol_ = minCol_ == 0 ? c1 : std::min(minCol_, c1);
    maxRow_ = std::max(maxRow_, r);
    maxCol_ = std::max(maxCol_, c2);
}

void TSheetModel::SetRowCells(int r, int c, std::vector<TSheetCell>& cells) {
    std::size_t last = cells.size(); // one past the last cell that is not empty
    while (last > 0 && cells[last - 1].kind == ckEmpty) --last;
    if (last == 0 || c < 1) {
        for (std::size_t i = 0; i < cells.size(); ++i) SetCell(r, c + int(i), std::move(cells[i]));
        return;
    }
    TRow& row = HotRow(PhysOf(r, true));
    const std::size_t from = std::size_t(c) - 1;
    if (row.size() < from + last) row.resize(from + last);
    // Empty cells beyond the row's end stay unwritten, as SetCell leaves them.
    std::size_t first = 0; // the first cell that is not empty
    while (cells[first].kind == ckEmpty) ++first;
    for (std::size_t i = 0; i < cells.size() && from + i < row.size(); ++i) row[from + i] = std::move(cells[i]);
    Widen(r, c + int(first), c + int(last) - 1);
}

void TSheetModel::InsertRows(int at, int count) {
    if (at < 1 || count <= 0) return;
    if (std::size_t(at) <= rowMap_.size()) rowMap_.insert(rowMap_.begin() + (at - 1), std::size_t(count), -1);
    auto shift = [&](TCellRect& rc) {
        if (rc.r1 >= at) rc.r1 += count;
        if (rc.r2 >= at) rc.r2 += count;
    };
    for (TRangeRule& x : rules) shift(x.rect);
    for (TCondFormat& x : condFormats) shift(x.rect);
    for (TCellRect& x : merges) shift(x);
    for (TCellRect& x : autoFormats) shift(x);
    if (hasAutoFilter) shift(autoFilter);
    std::map<int, double> heights;
    for (const auto& [r, h] : rowHeights) heights[r >= at ? r + count : r] = h;
    rowHeights = std::move(heights);
    if (freezeRows >= at) freezeRows += count;
    if (maxRow_ >= at) maxRow_ += count;
    if (minRow_ >= at) minRow_ += count;
}

uint32_t PaletteColor(int index) {
    static const uint32_t kPalette[56] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
        0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
        0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
        0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
        0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    return index >= 1 && index <= 56 ? kPalette[index - 1] : 0;
}

namespace {

// A cell's whole look, folded from the range rules; the key of one xlsx format.
struct TStyle {
    bool bold = false;
    double size = 0;
    int fill = 0, pattern = 0, hAlign = 0, vAlign = 0, numFmt = 0; // numFmt 1 date, 2 date-time, 3 time
    int border[4][3] = {};                                         // left, top, bottom, right: style, weight, colour
    auto Key() const {
        return std::make_tuple(bold, size, fill, pattern, hAlign, vAlign, numFmt,
                               std::vector<int>(&border[0][0], &border[0][0] + 12));
    }
};

void ApplyBorder(TStyle& s, const TRangeRule& x, int r, int c) {
    const TCellRect& R = x.rect;
    const int slot = x.attr == raBorderStyle ? 0 : x.attr == raBorderWeight ? 1 : 2;
    auto set = [&](int side) { s.border[side][slot] = x.b; };
    switch (x.a) {
        case 7:
            if (c == R.c1) set(0);
            break;
        case 8:
            if (r == R.r1) set(1);
            break;
        case 9:
            if (r == R.r2) set(2);
            break;
        case 10:
            if (c == R.c2) set(3);
            break;
        case 11:
            if (c > R.c1) set(0);
            if (c < R.c2) set(3);
            break;
        case 12:
            if (r > R.r1) set(1);
            if (r < R.r2) set(2);
            break;
        default:
            break;
    }
}

uint8_t XlsxBorder(const int b[3]) {
    const int style = b[0], weight = b[1] ? b[1] : 2;
    if (style == 0 || style == -4142) return LXW_BORDER_NONE;
    if (style == -4115) return LXW_BORDER_DASHED;
    if (style == -4118) return LXW_BORDER_DOTTED;
    if (style == -4119) return LXW_BORDER_DOUBLE;
    switch (weight) {
        case 1:
            return LXW_BORDER_HAIR;
        case -4138:
            return LXW_BORDER_MEDIUM;
        case 4:
            return LXW_BORDER_THICK;
        default:
            return LXW_BORDER_THIN;
    }
}

class TFormats {
public:
    explicit TFormats(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* Of(const TStyle& s) {
        auto key = s.Key();
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (s.bold) format_set_bold(f);
        if (s.size > 0) format_set_font_size(f, s.size);
        if (s.fill > 0 && s.pattern != -4142) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, PaletteColor(s.fill));
        }
        if (s.hAlign == -4108) format_set_align(f, LXW_ALIGN_CENTER);
        if (s.hAlign == -4131) format_set_align(f, LXW_ALIGN_LEFT);
        if (s.hAlign == -4152) format_set_align(f, LXW_ALIGN_RIGHT);
        if (s.vAlign == -4160) format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (s.vAlign == -4108) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.numFmt == 1) format_set_num_format(f, "yyyy-mm-dd");
        if (s.numFmt == 2) format_set_num_format(f, "yyyy-mm-dd hh:mm:ss");
        if (s.numFmt == 3) format_set_num_format(f, "hh:mm:ss");
        const int* b = &s.border[0][0];
        if (const uint8_t t = XlsxBorder(b)) format_set_left(f, t), format_set_left_color(f, PaletteColor(b[2]));
        if (const uint8_t t = XlsxBorder(b + 3)) format_set_top(f, t), format_set_top_color(f, PaletteColor(b[5]));
        if (const uint8_t t = XlsxBorder(b + 6))
            format_set_bottom(f, t), format_set_bottom_color(f, PaletteColor(b[8]));
        if (const uint8_t t = XlsxBorder(b + 9)) format_set_right(f, t), format_set_right_color(f, PaletteColor(b[11]));
        cache_.emplace(std::move(key), f);
        return f;
    }

private:
    lxw_workbook* wb_;
    std::map<decltype(TStyle().Key()), lxw_format*> cache_;
};

std::string U8(const std::wstring& s) { return EncodeUtf8(s); }

// The UTF-8 of s in buf, whose memory is kept from cell to cell (ASCII copied as it is).
const char* U8Into(std::string& buf, const std::wstring& s) {
    buf.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (static_cast<std::uint32_t>(s[i]) >= 0x80) {
            buf = EncodeUtf8(s);
            return buf.c_str();
        }
        buf[i] = char(s[i]);
    }
    return buf.c_str();
}

// Rows written straight into the sheet's row file, byte for byte as the library's own cell
// calls would write them in its constant-memory mode (a row tag, then each cell with its
// reference, style index and value), without the library's allocation of every cell, its
// formatting of every tag and its write of every cell. Rows the library must write itself
// (row heights, formulas, merged ranges, very long texts) go through its calls between these;
// the row it holds is flushed before the next row written here.
class TOwnRows {
public:
    explicit TOwnRows(lxw_worksheet* ws) : ws_(ws) {}
    ~TOwnRows() { Flush(); }
    TOwnRows(const TOwnRows&) = delete;
    TOwnRows& operator=(const TOwnRows&) = delete;

    // Whether rows of this sheet may be written here at all.
    bool Usable() const {
        return ws_->optimize && ws_->file && ws_->excel_version != 2010 &&
               ws_->default_row_height == LXW_DEF_ROW_HEIGHT;
    }
    // The library is to write the next row: what is buffered here goes first.
    void BeforeLibraryRow() {
        Flush();
        libraryRow_ = true;
    }
    // Opens row r (0-based) here; its tag is written with the first cell.
    void BeginRow(lxw_row_t r) {
        if (libraryRow_) {
            lxw_worksheet_write_single_row(ws_); // the row the library still holds
            libraryRow_ = false;
        }
        row_ = r;
        rowOpen_ = false;
        rowNum_.clear();
        AppendUInt(rowNum_, uint64_t(r) + 1);
    }
    void EndRow() {
        if (rowOpen_) Put("</row>");
        if (buf_.size() >= kFlushAt) Flush();
    }
    void Number(lxw_col_t c, double v, lxw_format* f) {
        char data[LXW_ATTR_32];
#ifdef QV_LXW_DTOA
        lxw_sprintf_dbl(data, v);
#else
        std::snprintf(data, sizeof data, "%.16G", v);
#endif
        CellStart(c, f);
        Put("><v>");
        Put(data);
        Put("</v></c>");
    }
    void Boolean(lxw_col_t c, bool v, lxw_format* f) {
        CellStart(c, f);
        Put(v ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>");
    }
    // A blank cell is written only with a format, as the library leaves one without.
    void Blank(lxw_col_t c, lxw_format* f) {
        if (!f) return;
        CellStart(c, f);
        Put("/>");
    }
    // A text (UTF-8, up to its first NUL) as an inline string: control characters as _xHHHH_,
    // & < > as entities, and a text that starts or ends in white space marked to keep it.
    void Text(lxw_col_t c, const char* s, lxw_format* f) {
        const std::size_t n = std::strlen(s);
        if (n == 0) return Blank(c, f);
        auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; };
        CellStart(c, f);
        Put(space(s[0]) || space(s[n - 1]) ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                           : " t=\"inlineStr\"><is><t>");
        std::size_t from = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char ch = static_cast<unsigned char>(s[i]);
            if (ch >= 0x20 ? ch != '&' && ch != '<' && ch != '>' : ch == '\t' || ch == '\n') continue;
            buf_.append(s + from, i - from);
            from = i + 1;
            if (ch == '&')
                Put("&amp;");
            else if (ch == '<')
                Put("&lt;");
            else if (ch == '>')
                Put("&gt;");
            else {
                static const char kHex[] = "0123456789ABCDEF";
                const char esc[] = {'_', 'x', '0', '0', kHex[ch >> 4], kHex[ch & 15], '_'};
                buf_.append(esc, sizeof esc);
            }
        }
        buf_.append(s + from, n - from);
        Put("</t></is></c>");
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 18;

    static void AppendUInt(std::string& out, uint64_t v) {
        char t[24];
        char* e = t + sizeof t;
        char* p = e;
        do {
            *--p = char('0' + v % 10);
            v /= 10;
        } while (v);
        out.append(p, std::size_t(e - p));
    }
    void Put(const char* s) { buf_.append(s); }
    // "<c r=REF [s=STYLE]", with the row's tag before its first cell and the sheet's
    // dimensions widened as the library's checks widen them.
    void CellStart(lxw_col_t c, lxw_format* f) {
        if (!rowOpen_) {
            Put("<row r=\"");
            buf_ += rowNum_;
            Put("\">");
            rowOpen_ = true;
        }
        if (row_ < ws_->dim_rowmin) ws_->dim_rowmin = row_;
        if (row_ > ws_->dim_rowmax) ws_->dim_rowmax = row_;
        if (c < ws_->dim_colmin) ws_->dim_colmin = c;
        if (c > ws_->dim_colmax) ws_->dim_colmax = c;
        if (c >= colNames_.size()) {
            for (std::size_t k = colNames_.size(); k <= c; ++k) {
                char name[LXW_MAX_COL_NAME_LENGTH];
                lxw_col_to_name(name, lxw_col_t(k), 0);
                colNames_.emplace_back(name);
            }
        }
        int32_t style = 0;
        if (f)
            style = lxw_format_get_xf_index(f);
        else if (c < ws_->col_formats_max && ws_->col_formats[c])
            style = lxw_format_get_xf_index(ws_->col_formats[c]);
        Put("<c r=\"");
        buf_ += colNames_[c];
        buf_ += rowNum_;
        if (style) {
            Put("\" s=\"");
            AppendUInt(buf_, uint64_t(style));
        }
        buf_ += '"';
    }
    void Flush() {
        if (!buf_.empty()) std::fwrite(buf_.data(), 1, buf_.size(), ws_->file);
        buf_.clear();
    }

    lxw_worksheet* ws_;
    std::string buf_, rowNum_;
    std::vector<std::string> colNames_;
    lxw_row_t row_ = 0;
    bool rowOpen_ = false, libraryRow_ = false;
};

// Whether a row of cells must be written through the library's own calls.
bool NeedsLibraryRow(const std::vector<TSheetCell>* cells) {
    if (!cells) return false;
    for (const TSheetCell& c : *cells) {
        if (c.kind == ckFormula) return true;
        // The library measures a text's characters against its limit; a text this short is
        // always within it.
        if (c.kind == ckText && c.text.size() > 8000) return true;
    }
    return false;
}

bool WriteSheet(lxw_workbook* wb, TFormats& formats, TSheetModel& m, int index, bool libraryRows, std::string& error) {
    std::string name = U8(m.name.empty() ? L"Sheet" + std::to_wstring(index + 1) : m.name);
    lxw_worksheet* ws = workbook_add_worksheet(wb, name.c_str());
    if (!ws) {
        error = "the sheet name \"" + name + "\" is not valid";
        return false;
    }
    if (m.freezeRows > 0 || m.freezeCols > 0)
        worksheet_freeze_panes(ws, lxw_row_t(m.freezeRows), lxw_col_t(m.freezeCols));
    if (m.hasAutoFilter)
        worksheet_autofilter(ws, lxw_row_t(m.autoFilter.r1 - 1), lxw_col_t(m.autoFilter.c1 - 1),
                             lxw_row_t(m.autoFilter.r2 - 1), lxw_col_t(m.autoFilter.c2 - 1));
    for (const TCondFormat& cf : m.condFormats) {
        lxw_conditional_format x;
        std::memset(&x, 0, sizeof x);
        x.type = LXW_CONDITIONAL_TYPE_FORMULA;
        std::string formula = U8(cf.formula);
        x.value_string = formula.data();
        lxw_format* f = workbook_add_format(wb);
        if (cf.colorIndex > 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, PaletteColor(cf.colorIndex));
        }
        x.format = f;
        worksheet_conditional_format_range(ws, lxw_row_t(cf.rect.r1 - 1), lxw_col_t(cf.rect.c1 - 1),
                                           lxw_row_t(cf.rect.r2 - 1), lxw_col_t(cf.rect.c2 - 1), &x);
    }
    // The area to write: the cells and every formatted range.
    int lastRow = m.MaxRow(), lastCol = m.MaxCol();
    for (const TRangeRule& x : m.rules) {
        lastRow = std::max(lastRow, std::min(x.rect.r2, kSheetMaxRows));
        lastCol = std::max(lastCol, std::min(x.rect.c2, kSheetMaxCols));
    }
    // Rows touched by the same rules look alike: their styles per column are made once per
    // set of rules (and row position within each rule, which the borders depend on).
    std::map<std::vector<int>, std::vector<TStyle>> rowLooks;
    std::map<std::pair<const TStyle*, int>, lxw_format*> cellFormats;
    const TSheetCell empty;
    // Most rows look like the row before: its signature, look and formats per column and date
    // kind are kept, so such a row is written without any look-up.
    std::vector<int> sig, lastSig;
    const std::vector<TStyle>* lastLook = nullptr;
    std::vector<std::array<lxw_format*, 4>> lookFormats;
    std::string text8;
    TOwnRows rows(ws);
    const bool ownRows = !libraryRows && m.merges.empty() && rows.Usable();
    for (int r = 1; r <= lastRow; ++r) {
        const auto height = m.rowHeights.find(r);
        sig.clear();
        for (std::size_t i = 0; i < m.rules.size(); ++i) {
            const TCellRect& R = m.rules[i].rect;
            if (r < R.r1 || r > R.r2) continue;
            sig.push_back(int(i));
            sig.push_back((r == R.r1 ? 1 : 0) | (r == R.r2 ? 2 : 0));
        }
        auto look = lastLook && sig == lastSig ? rowLooks.end() : rowLooks.find(sig);
        if (!(lastLook && sig == lastSig) && look == rowLooks.end()) {
            std::vector<TStyle> styles(std::size_t(lastCol) + 1);
            std::vector<bool> styled(std::size_t(lastCol) + 1, false);
            for (std::size_t k = 0; k < sig.size(); k += 2) {
                const TRangeRule& x = m.rules[std::size_t(sig[k])];
                for (int c = std::max(1, x.rect.c1); c <= std::min(lastCol, x.rect.c2); ++c) {
                    TStyle& s = styles[std::size_t(c)];
                    switch (x.attr) {
                        case raBold:
                            s.bold = x.a != 0;
                            break;
                        case raFontSize:
                            s.size = x.d;
                            break;
                        case raFillColor:
                            s.fill = x.a;
                            break;
                        case raFillPattern:
                            s.pattern = x.a;
                            break;
                        case raHAlign:
                            s.hAlign = x.a;
                            break;
                        case raVAlign:
                            s.vAlign = x.a;
                            break;
                        default:
                            ApplyBorder(s, x, r, c);
                            break;
                    }
                    s.numFmt = 1000; // marks a styled column (cleared below)
                }
            }
            look = rowLooks.emplace(sig, std::move(styles)).first;
        }
        if (!(lastLook && sig == lastSig)) {
            lastLook = &look->second;
            lastSig = sig;
            lookFormats.assign(std::size_t(lastCol) + 1, {nullptr, nullptr, nullptr, nullptr});
        }
        const std::vector<TStyle>& styles = *lastLook;
        const std::vector<TSheetCell>* cells = m.RowCells(r);
        const bool own = ownRows && height == m.rowHeights.end() && !NeedsLibraryRow(cells);
        if (own) {
            rows.BeginRow(lxw_row_t(r - 1));
        } else {
            rows.BeforeLibraryRow();
            if (height != m.rowHeights.end()) worksheet_set_row(ws, lxw_row_t(r - 1), height->second, nullptr);
        }
        // Copied: writing a merged range may read other rows, which can move this one.
        const std::vector<TSheetCell> rowCopy = cells && !m.merges.empty() ? *cells : std::vector<TSheetCell>();
        if (!m.merges.empty()) cells = cells ? &rowCopy : nullptr;
        for (int c = 1; c <= lastCol; ++c) {
            const TSheetCell& cell = cells && std::size_t(c) <= cells->size() ? (*cells)[std::size_t(c) - 1] : empty;
            const TStyle& base = styles[std::size_t(c)];
            const bool styled = base.numFmt == 1000;
            int numFmt = 0;
            if (cell.kind == ckDate) {
                const double day = std::floor(cell.num), frac = cell.num - day;
                numFmt = day == 0 && frac != 0 ? 3 : frac == 0 ? 1 : 2;
            }
            if (cell.kind == ckEmpty && !styled) continue;
            lxw_format* f = nullptr;
            if (styled || numFmt) {
                lxw_format*& known = lookFormats[std::size_t(c)][std::size_t(numFmt)];
                if (!known) {
                    auto& slot = cellFormats[{&base, numFmt}];
                    if (!slot) {
                        TStyle s = base;
                        s.numFmt = numFmt;
                        slot = formats.Of(s);
                    }
                    known = slot;
                }
                f = known;
            }
            const lxw_row_t row = lxw_row_t(r - 1);
            const lxw_col_t col = lxw_col_t(c - 1);
            if (own) {
                switch (cell.kind) {
                    case ckEmpty:
                        rows.Blank(col, f);
                        break;
                    case ckNumber:
                    case ckDate:
                        rows.Number(col, cell.num, f);
                        break;
                    case ckBool:
                        rows.Boolean(col, cell.num != 0, f);
                        break;
                    case ckText:
                        rows.Text(col, U8Into(text8, cell.text), f);
                        break;
                    case ckFormula:
                        break; // never: such a row is the library's
                }
                continue;
            }
            bool merged = false;
            for (const TCellRect& mr : m.merges) {
                if (mr.r1 != r || !mr.Contains(r, c)) continue;
                merged = true;
                if (c == mr.c1)
                    worksheet_merge_range(ws, lxw_row_t(mr.r1 - 1), lxw_col_t(mr.c1 - 1), lxw_row_t(mr.r2 - 1),
                                          lxw_col_t(mr.c2 - 1), U8(cell.text).c_str(), f);
            }
            if (merged) continue;
            switch (cell.kind) {
                case ckEmpty:
                    worksheet_write_blank(ws, row, col, f);
                    break;
                case ckNumber:
                case ckDate:
                    worksheet_write_number(ws, row, col, cell.num, f);
                    break;
                case ckBool:
                    worksheet_write_boolean(ws, row, col, cell.num != 0, f);
                    break;
                case ckText:
                    worksheet_write_string(ws, row, col, U8Into(text8, cell.text), f);
                    break;
                case ckFormula:
                    worksheet_write_formula(ws, row, col, U8(cell.text).c_str(), f);
                    break;
            }
        }
        if (own) rows.EndRow();
    }
    return true;
}

} // namespace

bool SaveXlsx(TSheetBook& book, const std::string& path, std::string& error, bool libraryRows) {
    std::string tmp;
    std::error_code ec;
    tmp = std::filesystem::temp_directory_path(ec).string();
    lxw_workbook_options opt;
    std::memset(&opt, 0, sizeof opt);
    // Rows go out in order and leave memory as they are written; the data waits in temporary
    // files of the library in the system's temporary folder.
    opt.constant_memory = LXW_TRUE;
    opt.tmpdir = tmp.empty() ? nullptr : tmp.data();
    opt.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &opt);
    if (!wb) {
        error = "the workbook file cannot be made";
        return false;
    }
    TFormats formats(wb);
    bool ok = true;
    for (std::size_t i = 0; i < book.sheets.size() && ok; ++i)
        ok = WriteSheet(wb, formats, *book.sheets[i], int(i), libraryRows, error);
    const lxw_error e = workbook_close(wb);
    if (ok && e != LXW_NO_ERROR) {
        error = lxw_strerror(e);
        ok = false;
    }
    return ok;
}

} // namespace qv
