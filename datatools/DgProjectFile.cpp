// The data-tool project file: XML with the root "tdg" whose "target" names the tool, so each
// window refuses the others' projects. A file is read into a new project first and taken over
// only when it was read whole: a wrong or broken file leaves the open project as it was. It is
// written beside itself and renamed over the old one, so a failed save never leaves half a file.
#include <charconv>
#include <filesystem>
#include <pugixml.hpp>

#include "datatools/DgProject.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/DamagedFile.h"
#include "foundation/MyFileIO.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"

namespace qv {

namespace {

// pugixml, used here through its char interface, takes and returns UTF-8, so wide text passes
// through U8 on the way out and W on the way in.
std::string U8(const std::wstring& s) { return EncodeUtf8(s); }
// A null pointer reads as empty text, which spares the callers a check of their own.
std::wstring W(const char* s) { return DecodeUtf8(s ? s : ""); }
// The zero character stands for "not set" and is written as an empty attribute; ReqChr turns that
// back into 0, so properties and keys survive a save and a load.
std::string Chr(wchar_t c) { return c ? EncodeUtf8(std::wstring(1, c)) : std::string(); }
const char* Bool(bool b) { return b ? "True" : "False"; }

// The reading of a value that does not convert, as the platform words it.
[[noreturn]] void NotInteger(const std::string& v) {
    throw std::runtime_error("'" + v + "' is not a valid integer value");
}

// Reads a whole decimal number of up to 64 bits. "  42" and "+42" give 42; "", "12a", "12 " and a
// number too large for 64 bits end in NotInteger.
int64_t ToInt(const std::string& v) {
    int64_t n = 0;
    const char* b = v.data();
    const char* e = b + v.size();
    while (b < e && *b == ' ') ++b;
    // std::from_chars accepts neither leading spaces nor a plus sign, so both are stepped over by
    // hand first.
    if (b < e && *b == '+') ++b;
    const auto r = std::from_chars(b, e, n);
    // The pointer test rejects text left over after the digits: for "12a" the conversion itself
    // succeeds with 12 but stops at the "a".
    if (r.ec != std::errc() || r.ptr != e || b == e) NotInteger(v);
    return n;
}

// Besides the two words that Bool writes, a number is accepted: "0" is false, "1" or "-1" true.
// Other text, such as "yes" or an empty value, throws from ToInt.
bool ToBool(const std::string& v) {
    if (EqualAsciiText(std::string_view(v), std::string_view("true"))) return true;
    if (EqualAsciiText(std::string_view(v), std::string_view("false"))) return false;
    return ToInt(v) != 0;
}

// Typed access to one element's attributes. The Req methods throw when the attribute is missing,
// the Opt methods fall back to a default. A numeric or boolean attribute that is present but does
// not convert throws in both, which LoadFromFile then reports as a damaged file.
class TReader {
public:
    explicit TReader(const pugi::xml_node& n) : n_(n) {}
    bool Has(const char* a) const { return bool(n_.attribute(a)); }
    std::string Raw(const char* a) const { return n_.attribute(a).value(); }
    int ReqInt(const char* a) const {
        // A missing number is reported like an empty one: '' is not a valid integer value.
        if (!Has(a)) NotInteger("");
        return int(ToInt(Raw(a)));
    }
    // The default covers only an absent attribute: without maxsqlsize the caller gets its 64, but
    // maxsqlsize="" throws.
    int OptInt(const char* a, int def) const { return Has(a) ? int(ToInt(Raw(a))) : def; }
    bool ReqBool(const char* a) const {
        if (!Has(a)) NotInteger("");
        return ToBool(Raw(a));
    }
    bool OptBool(const char* a, bool def) const { return Has(a) ? ToBool(Raw(a)) : def; }
    std::wstring ReqStr(const char* a) const {
        if (!Has(a)) throw std::runtime_error(std::string("Attribute \"") + a + "\" is missing");
        return W(n_.attribute(a).value());
    }
    // pugixml answers for a missing attribute with a null handle whose value is "", so no test is
    // needed and the result is empty text.
    std::wstring OptStr(const char* a) const { return W(n_.attribute(a).value()); }
    wchar_t ReqChr(const char* a) const {
        const std::wstring s = ReqStr(a);
        return s.empty() ? 0 : s[0];
    }

private:
    pugi::xml_node n_;
};

// Fills a new column from its element. Attributes read with Req must be there or the whole load
// fails; those read with Opt may be absent. Working state such as _v1, _v2 and FData is not stored
// and keeps its initial values here.
void ReadColumn(const pugi::xml_node& x, TdgColumn& c) {
    const TReader r(x);
    c.name = r.ReqStr("name");
    c.datatype = r.ReqStr("datatype");
    c.properties = r.ReqChr("properties");
    c.keys = r.ReqChr("keys");
    const int bt = r.ReqInt("bindtype");
    // Ordinals are checked before the cast, here and for the enumerations below, so a number
    // outside the range becomes a defined default instead of an enumerator that does not exist.
    c.bindtype = bt >= 0 && bt < kBindTypeCount ? TBindType(bt) : btUndefined;
    const int gt = r.ReqInt("gentype");
    // The enumeration is stored in 8 bits, so an unchecked 300 would wrap to 44. With the check, 0
    // to 9 (gtData) are taken and 300 gives gtSkip.
    c.genType = gt >= 0 && gt <= gtData ? TGeneratorType(gt) : gtSkip;
    c.vConst = r.ReqStr("vconst");
    c.vMin = r.ReqStr("vmin");
    c.vMax = r.ReqStr("vmax");
    c.lookupCol = r.ReqStr("lookupcol");
    c.timePortion = r.ReqBool("timeportion");
    const int tc = r.ReqInt("textcase");
    c.textCase = tc >= 0 && tc <= tcLower ? TTextCase(tc) : tcMixed;
    c.prefix = r.ReqStr("prefix");
    c.percentNulls = r.ReqInt("percentnulls");
    c.col_Size = r.ReqInt("colsize");
    c.fk_index = r.OptInt("fk_index", 0);
    const int rt = r.OptInt("randtext", 0);
    c.randText = rt >= 0 && rt <= rtCustom ? TRandomText(rt) : rtWords;
    c.not_null = r.OptBool("not_null", false);
    c.attribute = r.OptBool("attribute", false);
    c.dst_column = r.OptStr("dst_column");
    c.dst_type = r.OptStr("dst_type");
    // The one attribute whose bad content is forgiven: a text that is not a number counts as 0 and
    // does not make the file a damaged one.
    try {
        c.userChanged = r.OptInt("userChanged", 0);
    } catch (const std::exception&) {
        c.userChanged = 0;
    }
}

std::string HexText(const std::string& bytes) {
    static const char k[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up give a table index of 0 to 15; a
    // signed char would shift to a negative one. The byte 0xAF becomes "AF".
    for (unsigned char c : bytes) out += {k[c >> 4], k[c & 15]};
    return out;
}

// The bytes of HexText; a text that is not hexadecimal gives nothing (no password).
std::string HexBytes(const std::string& hex) {
    // The value of one digit in either letter case, or -1 for a character that is not hexadecimal.
    const auto v = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    std::string out;
    // Two digits make a byte, so an odd length cannot come from HexText.
    if (hex.size() % 2) return {};
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = v(hex[i]), lo = v(hex[i + 1]);
        // One bad digit discards the bytes decoded so far as well; a partial result is not
        // returned.
        if (hi < 0 || lo < 0) return {};
        // For "4A", hi is 4 and lo is 10, giving 4 * 16 + 10 = 74.
        out += char(hi << 4 | lo);
    }
    return out;
}

// Collects the document in memory. pugixml may hand it over in several pieces, so write appends.
// Having the whole text first lets SaveToFile write the file in one call.
struct TStringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

} // namespace

// Builds the XML tree, turns it into bytes and only then touches the disk. The attribute names
// must match those LoadFromBytes and ReadColumn ask for; one they read with Req has to be written
// here, or the saved file will not load again.
void TdgProject::SaveToFile(const std::wstring& name, const std::wstring& target) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child("tdg");
    root.append_attribute("target") = U8(target).c_str();
    // Written as a number, unlike the other flags: the loader takes any text but "0" as on, so
    // "False" would read back as true.
    root.append_attribute("savelog") = saveLog ? 1 : 0;
    root.append_attribute("logfile") = U8(logFile).c_str();
    root.append_attribute("commitrows") = commitRows;
    root.append_attribute("errproctype") = errProcType;
    root.append_attribute("datefmt") = U8(dateFmt).c_str();
    root.append_attribute("timefmt") = U8(timeFmt).c_str();
    root.append_attribute("customset") = U8(customSet).c_str();
    root.append_attribute("createtbls") = createTbls;
    root.append_attribute("dtscope") = dtScope;
    root.append_attribute("distrg") = Bool(disTrg);
    root.append_attribute("discon") = Bool(disCon);
    root.append_attribute("codepage") = codePage;
    root.append_attribute("inskind") = int(insKind);
    root.append_attribute("maxsqlsize") = maxSQLSize;
    root.append_attribute("mailmode") = mailMode;
    root.append_attribute("mailto") = U8(mailTo).c_str();
    root.append_attribute("mailfrom") = U8(mailFrom).c_str();
    root.append_attribute("smtphost") = U8(smtpHost).c_str();
    root.append_attribute("smtpport") = smtpPort;
    root.append_attribute("smtpauth") = Bool(smtpAuth);
    root.append_attribute("smtpuser") = U8(smtpUser).c_str();
    // Sealed for this user where the system offers it (scrambled elsewhere), as hexadecimal text.
    root.append_attribute("smtppsw") = HexText(EncodeStoredPassword(smtpPsw)).c_str();
    if (!options.empty()) {
        pugi::xml_node o = root.append_child("options");
        // An option's name becomes the attribute name itself, so it has to be a valid XML
        // attribute name.
        for (auto& kv : options) o.append_attribute(U8(kv.first).c_str()) = U8(kv.second).c_str();
    }
    if (!dictWords.empty()) root.append_child("dictwords").text() = U8(dictWords).c_str();
    for (size_t ti = 0; ti < Tables.size(); ++ti) {
        const TdgTable& t = *Tables[ti];
        pugi::xml_node x = root.append_child("table");
        x.append_attribute("name") = U8(t.name).c_str();
        x.append_attribute("path") = U8(t.objPath).c_str();
        x.append_attribute("rowcount") = t.rowCount;
        x.append_attribute("skipnotempty") = Bool(t.skipNotEmpty);
        x.append_attribute("truncate") = Bool(t.truncate);
        x.append_attribute("firstrow") = Bool(t.firstrow);
        x.append_attribute("active") = Bool(t.active);
        // The master is a pointer in memory and an index into Tables in the file; -1 means no
        // master, or one that is not among this project's tables.
        int master = -1;
        for (size_t m = 0; m < Tables.size(); ++m)
            if (Tables[m].get() == t.master) master = int(m);
        x.append_attribute("master") = master;
        x.append_attribute("condition") = U8(t.condition).c_str();
        x.append_attribute("rowstotransfer") = t.rowsToTransfer;
        x.append_attribute("recreate") = Bool(t.reCreate);
        for (auto& cp : t.Columns) {
            const TdgColumn& c = *cp;
            pugi::xml_node y = x.append_child("column");
            y.append_attribute("name") = U8(c.name).c_str();
            y.append_attribute("datatype") = U8(c.datatype).c_str();
            y.append_attribute("properties") = Chr(c.properties).c_str();
            y.append_attribute("keys") = Chr(c.keys).c_str();
            y.append_attribute("bindtype") = int(c.bindtype);
            y.append_attribute("gentype") = int(c.genType);
            y.append_attribute("vconst") = U8(c.vConst).c_str();
            y.append_attribute("vmin") = U8(c.vMin).c_str();
            y.append_attribute("vmax") = U8(c.vMax).c_str();
            y.append_attribute("lookupcol") = U8(c.lookupCol).c_str();
            y.append_attribute("timeportion") = Bool(c.timePortion);
            y.append_attribute("textcase") = int(c.textCase);
            y.append_attribute("prefix") = U8(c.prefix).c_str();
            y.append_attribute("percentnulls") = c.percentNulls;
            y.append_attribute("colsize") = c.col_Size;
            y.append_attribute("fk_index") = c.fk_index;
            y.append_attribute("randtext") = int(c.randText);
            y.append_attribute("not_null") = Bool(c.not_null);
            y.append_attribute("attribute") = Bool(c.attribute);
            y.append_attribute("dst_column") = U8(c.dst_column).c_str();
            y.append_attribute("dst_type") = U8(c.dst_type).c_str();
            y.append_attribute("userChanged") = c.userChanged;
        }
        // The keys, which readers that know only columns pass by.
        for (auto& key : t.uniqueKeys) {
            // A key keeps its column order, one "col" element per name: a key on (a, b) becomes a
            // "key" with two "col" children.
            pugi::xml_node k = x.append_child("key");
            for (auto& n : key) k.append_child("col").append_attribute("name") = U8(n).c_str();
        }
    }
    TStringWriter w;
    doc.save(w, "  ", pugi::format_indent, pugi::encoding_utf8);
    // The temporary name only adds a suffix ("x.xml" gives "x.xml.tmp~"), so the file lies in the
    // same folder and the rename does not have to cross volumes.
    const std::wstring tmp = name + L".tmp~";
    std::error_code ec;
    if (!SaveFileBytes(tmp, w.out)) {
        // The error code overload keeps a failed removal from throwing in place of the message
        // below.
        std::filesystem::remove(std::filesystem::path(tmp), ec);
        throw std::runtime_error(EncodeUtf8(L"Cannot write the file \"" + name + L"\"."));
    }
    // The old file stays in place until this step, which replaces it with the finished one.
    std::filesystem::rename(std::filesystem::path(tmp), std::filesystem::path(name), ec);
    if (ec) {
        std::filesystem::remove(std::filesystem::path(tmp), ec);
        throw std::runtime_error(EncodeUtf8(L"Cannot write the file \"" + name + L"\"."));
    }
    // Set only after the rename, so a failed save leaves the project with its previous file name.
    fileName = name;
}

// Reads the bytes and leaves the parsing to LoadFromBytes. There are three outcomes: true when
// loaded, false with a message for a file of another kind, and an exception for one that cannot be
// read or converted.
bool TdgProject::LoadFromFile(const std::wstring& name, const std::wstring& target, std::wstring* error) {
    std::string bytes;
    // Outside the try block on purpose of the handling below: a file that cannot be opened is not
    // reported as damaged, and no copy is made.
    if (!LoadFileBytes(name, bytes)) throw std::runtime_error(EncodeUtf8(L"Cannot open file \"" + name + L"\"."));
    try {
        return LoadFromBytes(name, bytes, target, error);
    } catch (const std::runtime_error& e) {
        // A damaged project changes nothing here and is kept aside, its copy named.
        const std::wstring copy = KeepDamagedCopy(name);
        // The message joins the cause from the parser or the converter with the name of the copy;
        // the second sentence is dropped when no copy could be named.
        throw std::runtime_error(EncodeUtf8(L"The project file \"" + name + L"\" is damaged: ") + e.what() +
                                 (copy.empty()
                                      ? std::string()
                                      : EncodeUtf8(L" It is left as it is; a copy was kept as \"" + copy + L"\".")));
    }
}

// Works in two stages: the file is converted into the local project p, then p's settings and
// tables are taken over. An exception or a return of false happens in the first stage, before a
// member of this project has changed.
bool TdgProject::LoadFromBytes(const std::wstring& name, const std::string& bytes, const std::wstring& target,
                               std::wstring* error) {
    pugi::xml_document doc;
    // Line breaks stay as written: a dictionary or a condition keeps its CR LF.
    const pugi::xml_parse_result ok =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default & ~pugi::parse_eol, pugi::encoding_auto);
    // Text that is not well-formed XML throws and so counts as damaged, while the two checks below
    // return false, because a sound file of another kind needs no copy.
    if (!ok) throw std::runtime_error(std::string("The XML document is not valid: ") + ok.description());
    const pugi::xml_node root = doc.document_element();
    if (!root || std::string(root.name()) != "tdg") {
        if (error)
            *error =
                L"The chosen XML file does not appear to be a valid Quorvane project file, please choose the "
                L"correct file.";
        return false;
    }
    const std::wstring kind = W(root.attribute("target").value());
    // A root without a "target" attribute is accepted by whichever tool opens it; one that is
    // present but names another tool, or is empty, is refused.
    if (root.attribute("target") && !EqualAsciiText(kind, target)) {
        if (error) *error = L"The chosen file is " + kind + L" project file, please choose the correct file.";
        return false;
    }
    // Read whole into a project of its own first: a conversion error leaves this one as it was.
    TdgProject p;
    const TReader r(root);
    // Any value but "0" switches the log on. The next line rejects a file without the attribute,
    // since a missing value would otherwise pass as off.
    p.saveLog = r.Raw("savelog") != "0" && r.Has("savelog");
    if (!r.Has("savelog")) NotInteger("");
    p.logFile = r.ReqStr("logfile");
    p.commitRows = r.ReqInt("commitrows");
    p.errProcType = r.ReqInt("errproctype");
    p.dateFmt = r.ReqStr("datefmt");
    p.timeFmt = r.ReqStr("timefmt");
    p.customSet = r.OptStr("customset");
    p.createTbls = r.OptInt("createtbls", 0);
    p.dtScope = r.OptInt("dtscope", 0);
    p.disTrg = r.OptBool("distrg", false);
    p.disCon = r.OptBool("discon", false);
    p.codePage = r.OptInt("codepage", 0);
    const int ik = r.OptInt("inskind", 0);
    p.insKind = ik >= 0 && ik <= ikValuesBatch ? TDMLInsertKind(ik) : ikBind;
    p.maxSQLSize = r.OptInt("maxsqlsize", 64);
    p.mailMode = r.OptInt("mailmode", 0);
    p.mailTo = r.OptStr("mailto");
    p.mailFrom = r.OptStr("mailfrom");
    p.smtpHost = r.OptStr("smtphost");
    p.smtpPort = r.OptInt("smtpport", 25);
    p.smtpAuth = r.OptBool("smtpauth", false);
    p.smtpUser = r.OptStr("smtpuser");
    // A missing, odd-length or non-hexadecimal value reaches the decoder as empty bytes and does
    // not fail the load.
    p.smtpPsw = DecodeStoredPassword(HexBytes(r.Raw("smtppsw")));
    // Children are taken in document order, which the master indexes rely on. An element with an
    // unknown name is passed over without an error.
    for (pugi::xml_node x = root.first_child(); x; x = x.next_sibling()) {
        const std::string tag = x.name();
        if (tag == "options") {
            for (pugi::xml_attribute a = x.first_attribute(); a; a = a.next_attribute())
                p.SetOption(W(a.name()), W(a.value()));
        } else if (tag == "dictwords") {
            p.dictWords = W(x.text().get());
        } else if (tag == "table") {
            const TReader tr(x);
            // The table belongs to p for now, and its project pointer is corrected once the file
            // has been read whole.
            TdgTable& t = *p.AddTable();
            t.name = tr.ReqStr("name");
            t.objPath = tr.ReqStr("path");
            t.rowCount = tr.ReqInt("rowcount");
            t.skipNotEmpty = tr.ReqBool("skipnotempty");
            t.truncate = tr.ReqBool("truncate");
            t.firstrow = tr.OptBool("firstrow", false);
            t.active = tr.OptBool("active", true);
            const int m = tr.OptInt("master", -1);
            // Last() is the index of the table being read, so only a table before it can be its
            // master. For the third table Last() is 2: indexes 0 and 1 are taken, while 2
            // (itself), higher ones and -1 give none.
            t.master = m >= 0 && m < p.Last() ? p.Items(m) : nullptr;
            t.condition = tr.OptStr("condition");
            t.rowsToTransfer = tr.OptInt("rowstotransfer", 0);
            t.reCreate = tr.OptBool("recreate", false);
            // Columns and keys are collected in separate passes, so they may be mixed in the file;
            // each kind keeps its own order.
            for (pugi::xml_node y = x.child("column"); y; y = y.next_sibling("column")) ReadColumn(y, *t.AddColumn());
            for (pugi::xml_node k = x.child("key"); k; k = k.next_sibling("key")) {
                std::vector<std::wstring> key;
                for (pugi::xml_node c = k.child("col"); c; c = c.next_sibling("col"))
                    key.push_back(W(c.attribute("name").value()));
                // A "key" element without columns is dropped, so the loader adds no empty key to
                // uniqueKeys.
                if (!key.empty()) t.uniqueKeys.push_back(std::move(key));
            }
        }
    }
    // The tables were created for p, which ends with this method; without this their FProject
    // would point at a destroyed object.
    for (auto& t : p.Tables) t->FProject = this;
    // Replacing the tables before the cache is cleared matters: the old columns hold plain
    // pointers (FData) into the cached lists and are gone by the time those lists are freed.
    Tables = std::move(p.Tables);
    FCacheData.clear();
    // The settings are taken over one by one, so a new stored setting needs a line here as well as
    // in the reading part and in SaveToFile. State of a run, such as Process and stats, is left
    // alone.
    saveLog = p.saveLog;
    logFile = p.logFile;
    commitRows = p.commitRows;
    errProcType = p.errProcType;
    dateFmt = p.dateFmt;
    timeFmt = p.timeFmt;
    customSet = p.customSet;
    createTbls = p.createTbls;
    dtScope = p.dtScope;
    disTrg = p.disTrg;
    disCon = p.disCon;
    codePage = p.codePage;
    insKind = p.insKind;
    maxSQLSize = p.maxSQLSize;
    mailMode = p.mailMode;
    mailTo = p.mailTo;
    mailFrom = p.mailFrom;
    smtpHost = p.smtpHost;
    smtpPort = p.smtpPort;
    smtpAuth = p.smtpAuth;
    smtpUser = p.smtpUser;
    smtpPsw = p.smtpPsw;
    options = std::move(p.options);
    dictWords = p.dictWords;
    fileName = name;
    return true;
}

} // namespace qv
