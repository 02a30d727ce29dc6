/*
 * Turns the bytes of an .xlsx, .xlsm or .csv file into sheets of a TSheetBook. The file's
 * extension picks the reader. For a zip workbook the path runs from the workbook part through its
 * relationships to the shared texts and cell styles, and then to the sheets, whose cells refer to
 * both by index, so that order must stay. Comma-separated text has no types, so each field's kind
 * is worked out from its characters. Both readers stop by throwing from any depth; the entry
 * functions turn this into false and a reason. Sheets are gathered aside and handed over after a
 * complete read, so a failed read adds nothing to the caller's book.
 */
#include "tools/sheetstandin/SheetRead.h"

#include <unzip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <map>
#include <pugixml.hpp>

#include "foundation/MyFileIO.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

// A reason the reading stops with; what() is the text for the user (UTF-8).
struct EBadBook : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- the zip, read from memory through minizip's own entry table -----------------------------

struct TMemStream {
    // Not owned: the string must outlive the stream and stay unchanged while the zip is open.
    const std::string* data = nullptr;
    ZPOS64_T pos = 0;
};

// The opaque pointer is the stream itself, so there is one read position per zip and nothing is
// allocated that ZClose would have to free.
voidpf ZOpen(voidpf opaque, const void*, int) {
    static_cast<TMemStream*>(opaque)->pos = 0;
    return opaque;
}
// Gives at most what is left: with 10 bytes held, pos at 8 and size 5 it copies 2. At the end it
// returns 0 and leaves buf alone.
uLong ZRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* m = static_cast<TMemStream*>(stream);
    const ZPOS64_T left = m->data->size() - std::min<ZPOS64_T>(m->pos, m->data->size());
    const uLong n = uLong(std::min<ZPOS64_T>(size, left));
    if (n) std::memcpy(buf, m->data->data() + m->pos, n);
    m->pos += n;
    return n;
}
uLong ZWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T ZTell(voidpf, voidpf stream) { return static_cast<TMemStream*>(stream)->pos; }
// Returns 0 when moved and -1 when the target lies past the end; a refused seek leaves pos where
// it was. Standing exactly at the end is allowed.
long ZSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* m = static_cast<TMemStream*>(stream);
    const ZPOS64_T size = m->data->size();
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = m->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = size;
    // The offset is tested alone first, so that base + offset cannot wrap round: both terms are
    // then at most the size of the data.
    if (offset > size || base + offset > size) return -1;
    m->pos = base + offset;
    return 0;
}
int ZClose(voidpf, voidpf) { return 0; }
int ZError(voidpf, voidpf) { return 0; }

class TZip {
public:
    // Keeps a pointer to bytes, so the caller's string must live as long as this object. When
    // opening fails the constructor throws with uf_ still null, and there is no handle to close.
    explicit TZip(const std::string& bytes) {
        mem_.data = &bytes;
        zlib_filefunc64_def ff{ZOpen, ZRead, ZWrite, ZTell, ZSeek, ZClose, ZError, &mem_};
        uf_ = unzOpen2_64("workbook", &ff);
        if (!uf_) throw EBadBook("it is not a workbook (no readable zip directory)");
    }
    ~TZip() {
        if (uf_) unzClose(uf_);
    }
    // The zip handle holds the address of mem_, and the destructor closes the handle; a copy would
    // leave two owners of one handle.
    TZip(const TZip&) = delete;
    TZip& operator=(const TZip&) = delete;

    // The part's bytes; false when the zip has no such part. A damaged part throws.
    bool Part(const std::string& name, std::string& out) {
        out.clear();
        // The 2 asks minizip to compare names without regard to case, so a part stored as
        // XL/Workbook.xml is still found.
        if (unzLocateFile(uf_, name.c_str(), 2) != UNZ_OK) return false;
        if (unzOpenCurrentFile(uf_) != UNZ_OK) throw EBadBook("its part " + name + " cannot be unpacked");
        char buf[65536];
        for (;;) {
            const int n = unzReadCurrentFile(uf_, buf, sizeof buf);
            if (n < 0) {
                unzCloseCurrentFile(uf_);
                throw EBadBook("its part " + name + " is damaged");
            }
            if (n == 0) break;
            // Tested before the append, so out stays within kSheetMaxPart however far a small
            // packed part would unpack; the sizes stated in the zip are not relied on.
            if (out.size() + std::size_t(n) > std::size_t(kSheetMaxPart)) {
                unzCloseCurrentFile(uf_);
                throw EBadBook("its part " + name + " unpacks to more than a workbook holds");
            }
            out.append(buf, std::size_t(n));
        }
        // minizip compares the checksum when a part that was read to its end is closed, so this
        // result is the one place where a wrong checksum shows.
        if (unzCloseCurrentFile(uf_) != UNZ_OK) throw EBadBook("its part " + name + " is damaged (checksum)");
        return true;
    }

private:
    TMemStream mem_;
    unzFile uf_ = nullptr;
};

// ---- XML parts ------------------------------------------------------------------------------

// Element names without their namespace prefix (writers differ in prefixes, not in names).
const char* Local(const pugi::xml_node& n) {
    // With the name x:row this points at row inside the same string; nothing is copied, so the
    // pointer lasts as long as the document does.
    const char* s = n.name();
    const char* c = std::strrchr(s, ':');
    return c ? c + 1 : s;
}
bool Is(const pugi::xml_node& n, const char* local) { return std::strcmp(Local(n), local) == 0; }
// The first match wins. Without one the result is pugixml's null node, on which further look-ups
// give null nodes and empty texts, so callers can chain calls without testing each step.
pugi::xml_node Child(const pugi::xml_node& n, const char* local) {
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element && Is(c, local)) return c;
    return {};
}
// A missing attribute and an empty one both give "", and callers test the first character. The
// whole name after the prefix must match: asking for id finds r:id but not sheetId.
const char* Attr(const pugi::xml_node& n, const char* local) {
    for (pugi::xml_attribute a : n.attributes()) {
        const char* s = a.name();
        const char* c = std::strrchr(s, ':');
        if (std::strcmp(c ? c + 1 : s, local) == 0) return a.value();
    }
    return "";
}

// The document keeps its own copy of the bytes, so the caller may reuse or free them once this
// returns.
void ParsePart(pugi::xml_document& doc, const std::string& bytes, const std::string& name) {
    // No document type is expanded (pugixml knows no entities beyond XML's own); one is refused,
    // as the parts of a workbook never carry one.
    const pugi::xml_parse_result r =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_doctype);
    // pugixml drops document types by default; the extra parse flag above keeps them as nodes,
    // without which the loop below would find none to refuse.
    if (!r) throw EBadBook("its part " + name + " is not well-formed XML (" + r.description() + ")");
    for (pugi::xml_node c : doc.children())
        if (c.type() == pugi::node_doctype) throw EBadBook("its part " + name + " carries a document type");
}

// The writer's escapes of characters XML cannot carry: _xHHHH_.
std::wstring CellText(const char* s) {
    std::wstring w = DecodeUtf8(s);
    if (w.find(L"_x") == std::wstring::npos) return w;
    std::wstring out;
    out.reserve(w.size());
    // An escape takes seven characters: _x0041_ becomes A and i moves to its closing underscore.
    // An escaped underscore is not read twice: _x005F_x0041_ gives the plain text _x0041_, as the
    // scan goes on behind the first escape.
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == L'_' && i + 6 < w.size() && w[i + 1] == L'x' && w[i + 6] == L'_' &&
            std::all_of(w.begin() + std::ptrdiff_t(i) + 2, w.begin() + std::ptrdiff_t(i) + 6, iswxdigit)) {
            out += wchar_t(std::wcstoul(w.substr(i + 2, 4).c_str(), nullptr, 16));
            i += 6;
            continue;
        }
        out += w[i];
    }
    return out;
}

// A string item (shared string or inline): its text or its runs' texts, phonetic runs left out.
std::wstring ItemText(const pugi::xml_node& si) {
    // A direct text child settles the item; otherwise the runs are joined in order, so runs
    // holding "ab" and "c" give "abc". Phonetic runs have another element name (rPh) and so do not
    // match r.
    if (pugi::xml_node t = Child(si, "t")) return CellText(t.text().get());
    std::wstring s;
    for (pugi::xml_node r : si.children())
        if (r.type() == pugi::node_element && Is(r, "r"))
            if (pugi::xml_node t = Child(r, "t")) s += CellText(t.text().get());
    return s;
}

// Keeps the closing slash, so a name can be appended directly: xl/workbook.xml gives xl/, and a
// name without a slash gives an empty string.
std::string Folder(const std::string& path) {
    const std::size_t p = path.rfind('/');
    return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

// A relationship's target against the part it belongs to ("/x" from the package's root).
std::string Resolve(const std::string& base, const std::string& target) {
    // For the base xl/workbook.xml, worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml, while
    // /xl/styles.xml ignores the base and becomes xl/styles.xml.
    std::string p = !target.empty() && target[0] == '/' ? target.substr(1) : Folder(base) + target;
    // "a/../b" and "./b" as a package path means them.
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= p.size()) {
        std::size_t e = p.find('/', i);
        if (e == std::string::npos) e = p.size();
        const std::string seg = p.substr(i, e - i);
        if (seg == "..") {
            // A step above the package's root is dropped, so the result cannot begin with "..".
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        // After the last segment e equals p.size(), so i passes the end and the loop stops.
        i = e + 1;
    }
    std::string out;
    for (const std::string& s : parts) out += (out.empty() ? "" : "/") + s;
    return out;
}

// Maps each relationship's Id to its type, a line break and its resolved path. The line break
// closes the type, so a search for "/worksheet\n" matches the type's end whatever address stands
// before it. A part without a relationships part gives an empty map.
std::map<std::string, std::string> Relationships(TZip& zip, const std::string& part) {
    std::map<std::string, std::string> rels;
    // For xl/workbook.xml this is xl/_rels/workbook.xml.rels.
    const std::string name = Folder(part) + "_rels/" + part.substr(Folder(part).size()) + ".rels";
    std::string bytes;
    if (!zip.Part(name, bytes)) return rels;
    pugi::xml_document doc;
    ParsePart(doc, bytes, name);
    for (pugi::xml_node r : doc.document_element().children())
        if (r.type() == pugi::node_element && Is(r, "Relationship"))
            rels[Attr(r, "Id")] = std::string(Attr(r, "Type")) + "\n" + Resolve(part, Attr(r, "Target"));
    return rels;
}

// Cell references: "B3" to (row 3, column 2); false for anything else or beyond the limits.
bool ParseRef(const char* s, int& row, int& col) {
    int c = 0, r = 0;
    const char* p = s;
    while (*p >= 'A' && *p <= 'Z') {
        // Letters count in base 26 with A as 1: AB is 1 * 26 + 2 = 28, and XFD is 16384, the last
        // column allowed. Testing the limit after each letter also keeps a long run of letters
        // from overflowing the int; the row digits are treated the same way.
        c = c * 26 + (*p - 'A' + 1);
        if (c > kSheetMaxCols) return false;
        ++p;
    }
    if (p == s || !*p) return false;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > kSheetMaxRows) return false;
        ++p;
    }
    // Characters after the digits and row 0 are refused. The outputs are set below this point, so
    // a failed call leaves the caller's row and column as they were.
    if (*p || r < 1) return false;
    row = r;
    col = c;
    return true;
}

// An ISO 8601 date-time of a "d" cell as days since 1899-12-30.
bool ParseIsoDate(const std::string& s, double& out) {
    int y = 0, m = 0, d = 0, h = 0, n = 0;
    double sec = 0;
    const int k = std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf", &y, &m, &d, &h, &n, &sec);
    try {
        if (k >= 3) {
            out = EncodeDate(y, m, d);
            // A time is a fraction of the day: 06:00:00 adds 21600 / 86400 = 0.25.
            if (k >= 5) out += (h * 3600 + n * 60 + sec) / 86400.0;
            return true;
        }
        // Reached when the date pattern stopped early: for 12:30:00 it reads 12 and fails at the
        // colon.
        if (std::sscanf(s.c_str(), "%2d:%2d:%lf", &h, &n, &sec) >= 2) {
            out = (h * 3600 + n * 60 + sec) / 86400.0;
            return true;
        }
    } catch (const std::exception&) {
        return false; // a date that does not exist
    }
    return false;
}

void CheckText(const std::wstring& s) {
    if (s.size() > std::size_t(kSheetMaxText)) throw EBadBook("a cell holds a longer text than the program allows");
}

void ReadXlsx(const std::string& bytes, TSheetBook& book) {
    if (bytes.size() < 4 || bytes.compare(0, 2, "PK") != 0) throw EBadBook("it is not a workbook (no zip signature)");
    // Reads straight from bytes, which the caller holds until the whole workbook is done.
    TZip zip(bytes);
    // The workbook part: the package's office document, xl/workbook.xml by default.
    std::string wbPath = "xl/workbook.xml";
    for (const auto& [id, rel] : Relationships(zip, ".rels"))
        if (rel.find("/officeDocument\n") != std::string::npos) wbPath = rel.substr(rel.find('\n') + 1);
    std::string part;
    if (!zip.Part(wbPath, part)) throw EBadBook("it holds no workbook part");
    pugi::xml_document wb;
    ParsePart(wb, part, wbPath);
    const auto rels = Relationships(zip, wbPath);
    // Finds a part by the end of its relationship type and gives its path, or an empty string when
    // the workbook names none. Shared texts and styles are both optional, so callers test for
    // that.
    auto target = [&](const char* typeEnd) -> std::string {
        for (const auto& [id, rel] : rels)
            if (rel.find(std::string(typeEnd) + "\n") != std::string::npos) return rel.substr(rel.find('\n') + 1);
        return {};
    };

    std::vector<std::wstring> shared;
    if (const std::string ss = target("/sharedStrings"); !ss.empty() && zip.Part(ss, part)) {
        pugi::xml_document doc;
        ParsePart(doc, part, ss);
        for (pugi::xml_node si : doc.document_element().children())
            if (si.type() == pugi::node_element && Is(si, "si")) {
                // Empty items are added too: a cell names its text by position, and leaving one
                // out would shift all the later ones.
                shared.push_back(ItemText(si));
                CheckText(shared.back());
            }
    }
    // Which cell styles show dates: the built-in date formats and the file's own date codes.
    std::vector<bool> dateStyle;
    if (const std::string st = target("/styles"); !st.empty() && zip.Part(st, part)) {
        pugi::xml_document doc;
        ParsePart(doc, part, st);
        std::map<int, bool> ownDate;
        if (pugi::xml_node fmts = Child(doc.document_element(), "numFmts"))
            for (pugi::xml_node f : fmts.children())
                if (f.type() == pugi::node_element && Is(f, "numFmt"))
                    ownDate[std::atoi(Attr(f, "numFmtId"))] = IsDateFormatCode(Attr(f, "formatCode"));
        if (pugi::xml_node xfs = Child(doc.document_element(), "cellXfs"))
            for (pugi::xml_node xf : xfs.children())
                if (xf.type() == pugi::node_element && Is(xf, "xf")) {
                    // The position in dateStyle is the number a cell gives in its s attribute, so
                    // every xf element adds one entry. A format code from the file itself decides
                    // before the built-in ranges do: id 14 without its own code is a date, id 164
                    // without one is not.
                    const int id = std::atoi(Attr(xf, "numFmtId"));
                    const auto own = ownDate.find(id);
                    dateStyle.push_back(own != ownDate.end() ? own->second
                                                             : (id >= 14 && id <= 22) || (id >= 27 && id <= 36) ||
                                                                   (id >= 45 && id <= 47) || (id >= 50 && id <= 58));
                }
    }

    // Filled here and moved to book at the end, so an error in a later sheet does not leave the
    // earlier ones behind.
    std::vector<std::unique_ptr<TSheetModel>> sheets;
    pugi::xml_node list = Child(wb.document_element(), "sheets");
    for (pugi::xml_node s : list.children()) {
        if (s.type() != pugi::node_element || !Is(s, "sheet")) continue;
        auto m = std::make_unique<TSheetModel>();
        m->name = DecodeUtf8(Attr(s, "name"));
        const auto rel = rels.find(Attr(s, "id"));
        // Chart sheets and dialog sheets hold no cells: they are listed empty.
        if (rel != rels.end() && rel->second.find("/worksheet\n") != std::string::npos) {
            const std::string path = rel->second.substr(rel->second.find('\n') + 1);
            if (!zip.Part(path, part)) throw EBadBook("its sheet \"" + EncodeUtf8(m->name) + "\" is missing");
            pugi::xml_document doc;
            ParsePart(doc, part, path);
            // The parsed document has its own copy, so the sheet's raw XML is released before the
            // cells are built; for a large sheet both would otherwise stay in memory together.
            part.clear();
            part.shrink_to_fit();
            int row = 0;
            for (pugi::xml_node r : Child(doc.document_element(), "sheetData").children()) {
                if (r.type() != pugi::node_element || !Is(r, "row")) continue;
                const char* rn = Attr(r, "r");
                // A row without a number follows the one before it: after row 5 comes row 6. A
                // number that is not numeric reads as 0 and is refused below.
                row = *rn ? std::atoi(rn) : row + 1;
                if (row < 1 || row > kSheetMaxRows) throw EBadBook("a row lies beyond the sheet's limits");
                int col = 0;
                for (pugi::xml_node c : r.children()) {
                    if (c.type() != pugi::node_element || !Is(c, "c")) continue;
                    const char* ref = Attr(c, "r");
                    // A cell's own reference decides its place, even over the number of the row
                    // around it. It also sets col, so a cell without a reference that follows C3
                    // goes to column 4.
                    int rr = row;
                    if (*ref) {
                        if (!ParseRef(ref, rr, col))
                            throw EBadBook(std::string("its cell reference ") + ref + " is not valid");
                    } else if (++col > kSheetMaxCols) {
                        throw EBadBook("a cell lies beyond the sheet's limits");
                    }
                    const std::string t = Attr(c, "t");
                    const char* v = Child(c, "v").text().get();
                    TSheetCell cell;
                    if (t == "s") {
                        char* end = nullptr;
                        const unsigned long i = std::strtoul(v, &end, 10);
                        // The text must be digits to its end and name an item that was read; an
                        // empty value would otherwise pass as index 0.
                        if (!*v || *end || i >= shared.size())
                            throw EBadBook("a cell names a shared text that is missing");
                        cell.kind = ckText;
                        cell.text = shared[i];
                    } else if (t == "inlineStr") {
                        cell.kind = ckText;
                        cell.text = ItemText(Child(c, "is"));
                    } else if (t == "str" || t == "e") {
                        cell.kind = ckText;
                        // Results of text formulas and error values such as #N/A are both kept as
                        // plain text.
                        cell.text = CellText(v);
                    } else if (t == "b") {
                        if (!*v) continue;
                        cell.kind = ckBool;
                        cell.num = std::strcmp(v, "0") != 0;
                    } else if (t == "d") {
                        if (!*v) continue;
                        if (!ParseIsoDate(v, cell.num)) throw EBadBook(std::string("a date cell holds ") + v);
                        cell.kind = ckDate;
                    } else {
                        if (!*v) continue; // a cell with a style only
                        const char* end = v + std::strlen(v);
                        // from_chars ignores the locale, so "." is the decimal sign on every
                        // system. The whole value must be used up, and the finite test is needed
                        // because from_chars accepts inf and nan.
                        const auto res = std::from_chars(v, end, cell.num);
                        if (res.ec != std::errc() || res.ptr != end || !std::isfinite(cell.num))
                            throw EBadBook(std::string("a number cell holds ") + v);
                        // A cell without a style reads as style 0. An index beyond the list, or a
                        // file without styles, makes the cell a plain number.
                        const std::size_t st = std::size_t(std::atoi(Attr(c, "s")));
                        cell.kind = st < dateStyle.size() && dateStyle[st] ? ckDate : ckNumber;
                    }
                    if (cell.kind == ckText) {
                        CheckText(cell.text);
                        // An empty text writes no cell, so the place stays as if it had not been
                        // mentioned.
                        if (cell.text.empty()) continue;
                    }
                    m->SetCell(rr, col, std::move(cell));
                }
            }
        }
        sheets.push_back(std::move(m));
    }
    if (sheets.empty()) throw EBadBook("it holds no sheets");
    for (auto& s : sheets) book.sheets.push_back(std::move(s));
}

// ---- comma-separated text -------------------------------------------------------------------

// A field typed as an English-locale program types it: numbers with "." decimals, TRUE and
// FALSE, m/d/yyyy and yyyy-mm-dd dates with an optional time, times alone; else text.
TSheetCell CsvCell(const std::wstring& s) {
    TSheetCell c;
    if (s.empty()) return c;
    // wcstod skips leading blanks, so without this test " 12" would become the number 12; it stays
    // text instead.
    if (s.front() != L' ' && s.back() != L' ') {
        wchar_t* end = nullptr;
        const double d = std::wcstod(s.c_str(), &end);
        // The number must fill the field: 1e5 is 100000, but 12kg is not a number. wcstod also
        // takes hexadecimal, infinity and nan spellings, which the further tests leave as text.
        if (end == s.c_str() + s.size() && std::isfinite(d) && s.find_first_of(L"xXpP") == std::wstring::npos &&
            AsciiLowerStr(s).find(L"inf") == std::wstring::npos &&
            AsciiLowerStr(s).find(L"nan") == std::wstring::npos) {
            c.kind = ckNumber;
            c.num = d;
            return c;
        }
    }
    const std::wstring up = AsciiUpperStr(s);
    if (up == L"TRUE" || up == L"FALSE") {
        c.kind = ckBool;
        c.num = up == L"TRUE";
        return c;
    }
    int a = 0, b = 0, y = 0, h = 0, n = 0, sec = 0, used = 0;
    wchar_t ampm[3] = {};
    auto time = [&](const wchar_t* p) -> double {
        // ["h:mm[:ss][ AM|PM]"], p at its start (or at the end for none); -1 when it is none.
        if (!*p) return 0;
        int k = 0;
        h = n = sec = 0;
        if (std::swscanf(p, L"%2d:%2d%n", &h, &n, &k) < 2) return -1;
        p += k;
        if (*p == L':') {
            if (std::swscanf(p, L":%2d%n", &sec, &k) < 1) return -1;
            p += k;
        }
        if (*p == L' ' && std::swscanf(p, L" %2ls%n", ampm, &k) == 1) {
            const std::wstring ap = AsciiUpperStr(ampm);
            if ((ap != L"AM" && ap != L"PM") || h < 1 || h > 12) return -1;
            // Hour 12 becomes 0 before the afternoon's 12 is added: 12:05 AM is 0:05, 12:05 PM is
            // 12:05 and 2:30 PM is 14:30.
            h = h % 12 + (ap == L"PM" ? 12 : 0);
            p += k;
        }
        if (*p || h > 23 || n > 59 || sec > 59) return -1;
        return (h * 3600 + n * 60 + sec) / 86400.0;
    };
    try {
        double day = -1;
        // Month comes first with slashes: 3/4/2024 is the 4th of March. A year below 1900 is no
        // date, which leaves 3/4/24 as text.
        if (std::swscanf(s.c_str(), L"%2d/%2d/%4d%n", &a, &b, &y, &used) == 3 && y >= 1900)
            day = EncodeDate(y, a, b);
        else if (std::swscanf(s.c_str(), L"%4d-%2d-%2d%n", &y, &a, &b, &used) == 3 && y >= 1900)
            day = EncodeDate(y, a, b);
        if (day >= 0) {
            // used is the count of characters the date took, so the rest is empty or a time.
            // 2024-03-04 06:00 gives the day plus 0.25; a rest that is no time makes the whole
            // field text.
            const wchar_t* rest = s.c_str() + used;
            if (*rest == L' ' || *rest == L'T') ++rest;
            const double t = time(rest);
            if (t >= 0) {
                c.kind = ckDate;
                c.num = day + t;
                return c;
            }
        } else if (const double t = time(s.c_str()); t >= 0 && iswdigit(s[0])) {
            // There is no day part: 6:00 is stored as 0.25. The digit test in the condition keeps
            // a field such as " 1:30" as text, since swscanf would skip the blank.
            c.kind = ckDate;
            c.num = t;
            return c;
        }
    } catch (const std::exception&) {
        // a date that does not exist stays text
    }
    CheckText(s);
    c.kind = ckText;
    c.text = s;
    return c;
}

// The byte order mark picks the decoding, and the mark itself is left out of the text. One sheet
// is added even when the file has no fields.
void ReadCsv(const std::string& bytes, const std::wstring& sheetName, TSheetBook& book) {
    std::wstring text;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = DecodeUtf8(std::string_view(bytes).substr(3));
    } else if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)) {
        const bool le = bytes[0] == '\xFF';
        // Two bytes make one UTF-16 unit: after FF FE the bytes 41 00 are A. An odd last byte is
        // ignored.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += wchar_t(le ? (uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8)
                               : (uint8_t(bytes[i]) << 8 | uint8_t(bytes[i + 1])));
    } else {
        text = SysSeams().ansiToWide(bytes); // a text file without a mark is in the ANSI code page
    }
    auto m = std::make_unique<TSheetModel>();
    m->name = sheetName.substr(0, 31);
    int row = 1, col = 1;
    std::wstring field;
    // any tells whether the current line has characters yet, so a closing line break adds no
    // further field. quoted keeps a second quote from opening the same field again.
    bool quoted = false, any = false;
    // Ends the field at the current position and moves one column on. Empty fields write nothing
    // but still count, so "a,,b" fills columns 1 and 3.
    auto endField = [&] {
        if (col > kSheetMaxCols) throw EBadBook("a line has more fields than a sheet has columns");
        TSheetCell c = quoted && field.empty() ? TSheetCell{} : CsvCell(field);
        if (c.kind != ckEmpty) m->SetCell(row, col, std::move(c));
        field.clear();
        quoted = false;
        ++col;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        any = true;
        // A quote opens a field only at its start, so 5" keeps its quote as text. Commas and line
        // breaks inside are taken as content by the inner loop and end nothing. Quoting does not
        // force text: "12" still becomes a number.
        if (ch == L'"' && field.empty() && !quoted) {
            // A quoted field: up to the lone closing quote; "" is one quote.
            quoted = true;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j) {
                if (text[j] != L'"') {
                    field += text[j];
                } else if (j + 1 < text.size() && text[j + 1] == L'"') {
                    field += L'"';
                    ++j;
                } else {
                    break;
                }
            }
            // Characters between the closing quote and the next comma are added to the field. For
            // a text left open, j is the text's size, the outer loop ends, and the field is stored
            // after it.
            i = j; // at the closing quote (or the end of a text left open)
            continue;
        }
        if (ch == L',') {
            endField();
        } else if (ch == L'\r' || ch == L'\n') {
            endField();
            // A carriage return with its line feed is one line end; without this step each such
            // pair would leave an empty row.
            if (ch == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            if (++row > kSheetMaxRows) throw EBadBook("the file has more lines than a sheet has rows");
            col = 1;
            any = false;
        } else {
            field += ch;
        }
    }
    // The last line may lack a line break; its last field is stored here.
    if (any) endField();
    book.sheets.push_back(std::move(m));
}

// Without the dot and in lower case, the form in which ReadWorkbookBytes compares kinds. A dot in
// a folder's name does not count: a.b/c has no extension.
std::wstring ExtensionOf(const std::wstring& fileName) {
    const std::size_t slash = fileName.find_last_of(L"/\\"), dot = fileName.rfind(L'.');
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
    return AsciiLowerStr(fileName.substr(dot + 1));
}

std::wstring BaseNameOf(const std::wstring& fileName) {
    const std::size_t slash = fileName.find_last_of(L"/\\");
    std::wstring b = slash == std::wstring::npos ? fileName : fileName.substr(slash + 1);
    const std::size_t dot = b.rfind(L'.');
    // The last dot cuts the name: report.final.csv gives report.final. A name that begins with its
    // single dot is kept whole, so the result is not empty.
    return dot == std::wstring::npos || dot == 0 ? b : b.substr(0, dot);
}

} // namespace

// Looks for a date or time letter outside the literal parts: m/d/yyyy is a date, while 0.0" days"
// is not, because its letters stand in quotes. A quote or bracket left open gives false.
bool IsDateFormatCode(const std::string& code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (ch == '"') {
            const std::size_t e = code.find('"', i + 1);
            if (e == std::string::npos) return false;
            i = e;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i; // the next character stands for itself (or is a fill or a space's width)
        } else if (ch == '[') {
            const std::size_t e = code.find(']', i + 1);
            if (e == std::string::npos) return false;
            // [h]:mm is a date by its bracket alone; [Red]0 holds other letters, so its bracket is
            // skipped and the 0 decides nothing.
            const std::string in = code.substr(i + 1, e - i - 1);
            // Elapsed hours, minutes and seconds; colours, conditions and locales are not dates.
            if (!in.empty() && in.find_first_not_of("hHmMsS") == std::string::npos) return true;
            i = e;
        } else {
            // Setting this bit turns an ASCII capital into its small letter, so D and d are both
            // found.
            const char l = char(ch | 0x20);
            if (l == 'd' || l == 'm' || l == 'y' || l == 'h' || l == 's') return true;
        }
    }
    return false;
}

// kind is compared as given: lower case, without a dot. sheetName is used for comma-separated text
// alone, as a workbook names its own sheets. error is set when the result is false.
bool ReadWorkbookBytes(const std::string& bytes, const std::wstring& kind, const std::wstring& sheetName,
                       TSheetBook& book, std::wstring& error) {
    try {
        // A book of its own, so that sheets read before a failure are dropped with it.
        TSheetBook read;
        if (kind == L"xlsx" || kind == L"xlsm")
            ReadXlsx(bytes, read);
        else if (kind == L"csv")
            ReadCsv(bytes, sheetName, read);
        else
            throw EBadBook("the stand-in opens .xlsx and .csv files only");
        for (auto& s : read.sheets) book.sheets.push_back(std::move(s));
        return true;
    } catch (const EBadBook& e) {
        error = DecodeUtf8(e.what());
    } catch (const std::bad_alloc&) {
        error = L"it does not fit in memory";
    } catch (const std::exception& e) {
        error = DecodeUtf8(e.what());
    }
    return false;
}

// Each reason completes the sentence built at the end, which is why reasons begin in lower case
// and carry no full stop.
bool ReadWorkbookFile(const std::wstring& fileName, TSheetBook& book, std::wstring& error) {
    std::string bytes;
    std::wstring why;
    if (!LoadFileBytes(fileName, bytes))
        why = L"it cannot be read";
    else if (bytes.size() > std::size_t(kSheetMaxFile))
        why = L"it is larger than a workbook the stand-in opens";
    else if (ReadWorkbookBytes(bytes, ExtensionOf(fileName), BaseNameOf(fileName), book, why))
        return true;
    error = L"The file \"" + fileName + L"\" cannot be opened: " + why + L".";
    return false;
}

} // namespace qv
