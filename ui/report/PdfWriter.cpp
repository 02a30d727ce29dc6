// Objects are built in memory and numbered as they are made; the cross-reference table is
// written from their offsets at the end.
#include "ui/report/PdfWriter.h"

#include <zlib.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>

#include "foundation/UserFile.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextCodec.h"
#include "ui/report/RepFonts.h"

namespace qv {

namespace {

// A unit is 1/96 inch and a point 1/72 inch, so a page 794 units wide becomes 595.5 points.
constexpr double kPt = 0.75; // points per report unit

// Formats a number for PDF operators, which take no exponent: 12.50 becomes 12.5 and 3.00 becomes
// 3. Stripping zeros stops at the decimal point, so 100.00 keeps the zeros of 100.
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.001 rounds to -0.00 and would be left as -0.
    return s == "-0" ? "0" : s;
}

// A PDF text string in UTF-16, high byte first, marked by FEFF: "A" gives <FEFF0041>. Written in
// hex, parentheses and backslashes need no escaping.
std::string Hex16(const std::wstring& text) {
    static const char* d = "0123456789ABCDEF";
    std::string out = "<FEFF";
    for (char16_t u : WideToUtf16(text)) {
        out += d[(u >> 12) & 15];
        out += d[(u >> 8) & 15];
        out += d[(u >> 4) & 15];
        out += d[u & 15];
    }
    return out + ">";
}

// The operator decides the use: rg sets the fill colour, which also paints text, and RG the stroke
// colour. Red is the low byte, so 0x0000FF with rg gives "1 0 0 rg".
std::string Color(TColor c, const char* op) {
    if (c < 0) c = clBlack; // a system colour has no meaning on paper
    return Num((c & 0xFF) / 255.0) + " " + Num(((c >> 8) & 0xFF) / 255.0) + " " + Num(((c >> 16) & 0xFF) / 255.0) +
           " " + op + "\n";
}

std::string Deflate(const std::string& s) {
    // compressBound is the worst case, so the buffer is large enough. compress2 reads n as the
    // capacity and leaves the real length in it, to which the string is then cut.
    uLongf n = compressBound(uLong(s.size()));
    std::string out(n, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()), uLong(s.size()),
                  6) != Z_OK)
        throw std::runtime_error("PDF: compression failed");
    out.resize(n);
    return out;
}

// One font resource: a standard face with up to 160 codes given to characters beyond ASCII.
struct TFontSlot {
    TRepFace face = rfHelvetica;
    int obj = 0; // object number, given when written
    // codes and chars are the two directions of one mapping and have to be filled together; a 0 in
    // chars marks a code not given out.
    std::map<char32_t, std::uint8_t> codes;
    std::array<char32_t, 256> chars{};
    // Counts the pool codes given; ASCII takes none.
    size_t used = 0;
};

std::unique_ptr<TFontSlot> NewSlot(TRepFace face) {
    auto s = std::make_unique<TFontSlot>();
    s->face = face;
    return s;
}

// Codes for characters beyond ASCII: 1..31 and 127..255 (32..126 always mean themselves).
std::uint8_t PoolCode(size_t i) { return std::uint8_t(i < 31 ? i + 1 : i - 31 + 127); }
// The 31 codes 1..31 plus the 129 codes 127..255. Index 0 gives 1, 30 gives 31, 31 gives 127 and
// 159 gives 255; index 160 would wrap to 0, so SlotFor opens a new slot before that.
constexpr size_t kPoolSize = 31 + 129;

// Collects object bodies and font slots until Bytes joins them into a file. An object's number is
// its index plus one, as PDF reserves number 0. Page text has to be produced before WriteFonts,
// because SlotFor adds the characters that WriteFonts describes.
class TPdfDoc {
public:
    // Reserves a number with an empty body, so that other objects can refer to it before SetObj
    // fills it.
    int NewObj() {
        objs_.emplace_back();
        return int(objs_.size());
    }
    void SetObj(int n, std::string body) { objs_[size_t(n - 1)] = std::move(body); }
    int AddObj(std::string body) {
        const int n = NewObj();
        SetObj(n, std::move(body));
        return n;
    }
    int AddStream(const std::string& dict, const std::string& data) {
        const std::string z = Deflate(data);
        // Length counts the compressed bytes, without the line breaks around them.
        return AddObj("<< " + dict + " /Filter /FlateDecode /Length " + std::to_string(z.size()) + " >>\nstream\n" + z +
                      "\nendstream");
    }

    // The font slot holding ch for the face (a new slot when the last one is full).
    TFontSlot& SlotFor(TRepFace face, char32_t ch, std::uint8_t& code) {
        auto& list = slots_[face];
        // ASCII codes mean the same in every slot, so the first one serves and no pool code is
        // spent.
        if (ch >= 32 && ch <= 126) {
            if (list.empty()) list.push_back(NewSlot(face));
            code = std::uint8_t(ch);
            return *list.front();
        }
        // Earlier slots are searched too, so a character keeps one code per face.
        for (auto& s : list) {
            auto it = s->codes.find(ch);
            if (it != s->codes.end()) {
                code = it->second;
                return *s;
            }
        }
        // Only the last slot can have room, since a new one is opened when it is full. The 161st
        // different character beyond ASCII in a face starts a second slot at code 1.
        if (list.empty() || list.back()->used == kPoolSize) list.push_back(NewSlot(face));
        TFontSlot& s = *list.back();
        code = PoolCode(s.used++);
        s.codes[ch] = code;
        s.chars[code] = ch;
        return s;
    }
    std::string FontName(const TFontSlot& s) const {
        int idx = 0;
        for (const auto& [face, list] : slots_)
            for (const auto& p : list) {
                if (p.get() == &s) return "F" + std::to_string(idx);
                ++idx;
            }
        return "F0";
    }

    // Writes every font slot; the resource dictionary naming them.
    std::string WriteFonts() {
        std::string res = "<< ";
        int idx = 0;
        for (auto& [face, list] : slots_)
            for (auto& s : list) {
                std::string widths, diffs, cmap;
                int nMap = 0;
                std::string maps;
                auto addMap = [&](int code, char32_t ch) {
                    char b[64];
                    std::wstring w;
                    AppendCodePoint(w, std::uint32_t(ch));
                    std::string u;
                    // A character above FFFF comes out as its surrogate pair, as ToUnicode wants
                    // it: U+1F600 gives D83DDE00.
                    for (char16_t c16 : WideToUtf16(w)) {
                        std::snprintf(b, sizeof b, "%04X", unsigned(c16));
                        u += b;
                    }
                    std::snprintf(b, sizeof b, "<%02X> <", code);
                    maps += b + u + ">\n";
                    // A bfchar block may hold at most 100 entries, so a full one is closed here
                    // and the rest is written after the loop. With 95 ASCII and 10 other
                    // characters there is a block of 100 and one of 5.
                    if (++nMap % 100 == 0) {
                        cmap += "100 beginbfchar\n" + maps + "endbfchar\n";
                        maps.clear();
                    }
                };
                // Runs over unused codes as well, giving them width 0, because Widths must have an
                // entry for each code from FirstChar 1 to LastChar 255.
                for (int c = 1; c <= 255; ++c) {
                    char32_t ch = (c >= 32 && c <= 126) ? char32_t(c) : s->chars[size_t(c)];
                    widths += std::to_string(ch ? RepCharWidth(face, ch) : 0) + (c % 16 == 0 ? "\n" : " ");
                    if (ch) addMap(c, ch);
                    // ASCII is covered by WinAnsiEncoding; a pool code needs a Differences entry
                    // that names its glyph. With é as the slot's first such character the entry is
                    // "1 /uni00E9".
                    if (ch && !(c >= 32 && c <= 126)) {
                        char b[32];
                        if (ch <= 0xFFFF)
                            std::snprintf(b, sizeof b, "%d /uni%04X ", c, unsigned(ch));
                        else
                            std::snprintf(b, sizeof b, "%d /u%05X ", c, unsigned(ch));
                        diffs += b;
                    }
                }
                // Skipped when the count is a multiple of 100, which would otherwise add an empty
                // block.
                if (nMap % 100) cmap += std::to_string(nMap % 100) + " beginbfchar\n" + maps + "endbfchar\n";
                // Pool codes say nothing about their characters, so this map is what lets a viewer
                // search and copy the text.
                const int toUni =
                    AddStream("",
                              "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                              "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                              "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                              "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n" +
                                  cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
                s->obj = AddObj(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + RepFaceName(face) +
                                " /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [" + diffs +
                                "] >> /FirstChar 1 /LastChar 255 /Widths [" + widths + "] /ToUnicode " +
                                std::to_string(toUni) + " 0 R >>");
                res += "/F" + std::to_string(idx++) + " " + std::to_string(s->obj) + " 0 R ";
            }
        return res + ">>";
    }

    std::string Bytes(int root, int info) const {
        // The four bytes above 127 in the comment line tell transfer tools that the file is
        // binary.
        std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        std::vector<size_t> offs;
        for (size_t i = 0; i < objs_.size(); ++i) {
            // Taken before the object is appended, so the offset points at its number.
            offs.push_back(out.size());
            out += std::to_string(i + 1) + " 0 obj\n" + objs_[i] + "\nendobj\n";
        }
        const size_t xref = out.size();
        // Entry 0 is the head of the free list, which is why the counts here and in Size are one
        // more than the objects.
        out += "xref\n0 " + std::to_string(objs_.size() + 1) + "\n0000000000 65535 f \n";
        for (size_t o : offs) {
            char b[24];
            // An entry must be exactly 20 bytes, including the space before the line feed, since
            // readers find entries by multiplication.
            std::snprintf(b, sizeof b, "%010zu 00000 n \n", o);
            out += b;
        }
        out += "trailer\n<< /Size " + std::to_string(objs_.size() + 1) + " /Root " + std::to_string(root) +
               " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return out;
    }

private:
    std::vector<std::string> objs_;
    // The slots are held by pointer, so references from SlotFor and the pointers in TextRuns stay
    // valid while a list grows.
    std::map<TRepFace, std::vector<std::unique_ptr<TFontSlot>>> slots_;
};

// The text of one line as runs of one font slot each: "/Fn size Tf <hex> Tj".
std::string TextRuns(TPdfDoc& doc, const TRepFont& font, const std::wstring& line,
                     std::vector<std::pair<const TFontSlot*, std::string>>& runs) {
    const TRepFace face = RepFaceOf(font);
    runs.clear();
    for (size_t i = 0; i < line.size();) {
        size_t adv = 1;
        const char32_t ch = CodePointAt(line, i, adv);
        // adv is the number of wchar_t units the character took, so a surrogate pair counts as one
        // character.
        i += adv;
        std::uint8_t code = 0;
        const TFontSlot& s = doc.SlotFor(face, ch, code);
        // A change of slot means a change of font and starts a new run. The runs need no
        // positions, as Tj moves the text position past what it shows.
        if (runs.empty() || runs.back().first != &s) runs.push_back({&s, ""});
        char b[4];
        std::snprintf(b, sizeof b, "%02X", code);
        runs.back().second += b;
    }
    std::string out;
    const std::string size = Num(font.size);
    for (const auto& [slot, hex] : runs) out += "/" + doc.FontName(*slot) + " " + size + " Tf <" + hex + "> Tj\n";
    return out;
}

// Draws the objects in order, later ones over earlier ones, and within an object the fill, then
// the text, then the frame.
std::string PageContent(TPdfDoc& doc, const TPrepPage& pg) {
    std::string c;
    const double H = pg.height;
    auto X = [](double x) { return Num(x * kPt); };
    // PDF measures y upwards from the bottom, the report downwards from the top: on a page 1000
    // high, y = 100 gives 675 points.
    auto Y = [&](double y) { return Num((H - y) * kPt); };
    std::vector<std::pair<const TFontSlot*, std::string>> runs;
    for (const TPrepObject& o : pg.objects) {
        if (o.kind == okLine) {
            c += Color(o.lineColor, "RG") + "0.75 w " + X(o.x) + " " + Y(o.y) + " m " + X(o.x + o.w) + " " + Y(o.y) +
                 " l S\n";
            continue;
        }
        // A PDF rectangle starts at its lower left corner, hence y + h.
        if (o.fill != clRepNone)
            c += Color(o.fill, "rg") + X(o.x) + " " + Y(o.y + o.h) + " " + Num(o.w * kPt) + " " + Num(o.h * kPt) +
                 " re f\n";
        if (!o.lines.empty()) {
            const double lh = RepLineHeight(o.font), block = lh * double(o.lines.size());
            double top = o.y + o.gapY;
            // Two lines of 16 in a box 40 high start 4 below its top. A block taller than the box
            // extends past both edges and is cut by the clip below.
            if (o.vAlign == vaCenter)
                top = o.y + (o.h - block) / 2;
            else if (o.vAlign == vaBottom)
                top = o.y + o.h - o.gapY - block;
            // "W n" clips the text to the object's box. The q and the Q at the end confine the
            // clip and the text colour to this object.
            c += "q " + X(o.x) + " " + Y(o.y + o.h) + " " + Num(o.w * kPt) + " " + Num(o.h * kPt) + " re W n\nBT\n" +
                 Color(o.font.color, "rg");
            for (size_t i = 0; i < o.lines.size(); ++i) {
                const double tw = RepTextWidth(o.font, o.lines[i]);
                double x = o.x + o.gapX;
                if (o.hAlign == haRight)
                    x = o.x + o.w - o.gapX - tw;
                else if (o.hAlign == haCenter)
                    x = o.x + (o.w - tw) / 2;
                // The baseline is the line's top plus the ascent plus half the spare height. With
                // top 100, line height 16, font size 12 and ascent 9, the second line's is 100 +
                // 16 + 9 + 2 = 127.
                const double base = top + lh * double(i) + RepAscent(o.font) + (lh - RepFontPx(o.font)) / 2;
                // Tm sets an absolute position, so a line does not depend on where the previous
                // one ended.
                c += "1 0 0 1 " + X(x) + " " + Y(base) + " Tm\n" + TextRuns(doc, o.font, o.lines[i], runs);
            }
            c += "ET\nQ\n";
        }
        if (o.frame) {
            // Drawn after Q, outside the clip, which would cut off the outer half of the strokes.
            c += Color(o.frameColor, "RG") + "0.75 w\n";
            auto seg = [&](double x1, double y1, double x2, double y2) {
                c += X(x1) + " " + Y(y1) + " m " + X(x2) + " " + Y(y2) + " l S\n";
            };
            if (o.frame & frLeft) seg(o.x, o.y, o.x, o.y + o.h);
            if (o.frame & frTop) seg(o.x, o.y, o.x + o.w, o.y);
            if (o.frame & frRight) seg(o.x + o.w, o.y, o.x + o.w, o.y + o.h);
            if (o.frame & frBottom) seg(o.x, o.y + o.h, o.x + o.w, o.y + o.h);
        }
    }
    return c;
}

// The document information object.
int InfoObj(TPdfDoc& doc, const TPdfInfo& info) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // TDateTime counts days from 30 December 1899, and 25569 of them lead to 1 January 1970.
    // 129600 seconds after that gives 25570.5. The clock counts in UTC, which the Z in the stamp
    // states.
    const TDateTime dt = 25569.0 + double(std::chrono::duration_cast<std::chrono::seconds>(now).count()) / 86400.0;
    const std::wstring stamp = L"D:" + FormatDateTimeText(dt, L"yyyyMMddHHmmss") + L"Z";
    std::string inf = "<< /Producer " + Hex16(L"Quorvane report writer") + " /CreationDate (" + EncodeUtf8(stamp) + ")";
    if (!info.title.empty()) inf += " /Title " + Hex16(info.title);
    if (!info.author.empty()) inf += " /Author " + Hex16(info.author);
    if (!info.subject.empty()) inf += " /Subject " + Hex16(info.subject);
    if (!info.creator.empty()) inf += " /Creator " + Hex16(info.creator);
    return doc.AddObj(inf + " >>");
}

} // namespace

std::string ReportToPdf(const TPreparedReport& rep, const TPdfInfo& info) {
    TPdfDoc doc;
    // Both numbers are reserved first, because a page names its parent and the parent's list of
    // kids is complete only after the pages.
    const int catalog = doc.NewObj(), pagesObj = doc.NewObj();
    std::vector<int> contents;
    // All contents come before WriteFonts, since the text of the last page may still add
    // characters to a slot.
    for (const TPrepPage& pg : rep.pages) contents.push_back(doc.AddStream("", PageContent(doc, pg)));
    const std::string fonts = doc.WriteFonts();
    // One resource dictionary serves all pages.
    const int resources = doc.AddObj("<< /Font " + fonts + " /ProcSet [/PDF /Text] >>");
    std::string kids;
    for (size_t i = 0; i < rep.pages.size(); ++i) {
        const TPrepPage& pg = rep.pages[i];
        kids += std::to_string(doc.AddObj("<< /Type /Page /Parent " + std::to_string(pagesObj) +
                                          " 0 R /MediaBox [0 0 " + Num(pg.width * kPt) + " " + Num(pg.height * kPt) +
                                          "] /Resources " + std::to_string(resources) + " 0 R /Contents " +
                                          std::to_string(contents[i]) + " 0 R >>")) +
                " 0 R ";
    }
    doc.SetObj(pagesObj, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(rep.pages.size()) + " >>");
    doc.SetObj(catalog, "<< /Type /Catalog /Pages " + std::to_string(pagesObj) + " 0 R >>");
    // InfoObj is an argument, so its object is added before Bytes starts to write.
    return doc.Bytes(catalog, InfoObj(doc, info));
}

std::string ImageToPdf(int width, int height, const std::string& rgb, const TPdfInfo& info) {
    // Three bytes per pixel, so a 2 by 2 picture needs 12. The factors are widened before
    // multiplying, which keeps a large picture from overflowing int.
    if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3)
        throw std::invalid_argument("PDF: the picture's pixels do not match its size");
    TPdfDoc doc;
    const int catalog = doc.NewObj(), pagesObj = doc.NewObj();
    const int image = doc.AddStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                                        std::to_string(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                                    rgb);
    // A pixel counts as one report unit: 800 pixels become 600 points, and the page is exactly as
    // large as the picture.
    const std::string w = Num(width * kPt), h = Num(height * kPt);
    // PDF draws an image into a square of side 1, which the matrix stretches over the page.
    const int content = doc.AddStream("", "q " + w + " 0 0 " + h + " 0 0 cm /Im1 Do Q\n");
    const int page = doc.AddObj("<< /Type /Page /Parent " + std::to_string(pagesObj) + " 0 R /MediaBox [0 0 " + w +
                                " " + h + "] /Resources << /XObject << /Im1 " + std::to_string(image) +
                                " 0 R >> /ProcSet [/PDF /ImageC] >> /Contents " + std::to_string(content) + " 0 R >>");
    doc.SetObj(pagesObj, "<< /Type /Pages /Kids [" + std::to_string(page) + " 0 R] /Count 1 >>");
    doc.SetObj(catalog, "<< /Type /Catalog /Pages " + std::to_string(pagesObj) + " 0 R >>");
    return doc.Bytes(catalog, InfoObj(doc, info));
}

void SaveReportPdf(const TReport& rep, const std::wstring& fileName) {
    // Uses the pages in rep.prepared as they stand. The whole document is built in memory first,
    // so an exception while building it leaves an existing file untouched.
    const std::string bytes = ReportToPdf(rep.prepared, {rep.title, rep.author, rep.subject});
    // WriteUserFile reports failure as a text, which is turned into an exception here; an empty
    // text means success.
    if (const std::wstring error = WriteUserFile(fileName, bytes); !error.empty())
        throw std::runtime_error(EncodeUtf8(error));
}

} // namespace qv
