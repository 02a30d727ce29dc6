/*
 * Writes the active tables of a project to one XML or JSON file. The tables first become a tree,
 * in which a table whose path lies below another's is nested in that table's rows. The exporter
 * walks this tree, selects each table's rows and hands names and values to a writer that keeps a
 * stack of open elements and produces either format from the same calls. A nested table is
 * selected again for each row of its parent, with the parent's current values put into its
 * condition. The finished file is committed only if no step failed; a cancelled export is closed
 * properly and kept.
 */
#include "impexp/XmlExport.h"

#include <map>
#include <memory>
#include <vector>

#include "datatools/DgProject.h"
#include "db/DbUnit.h"
#include "db/TableData.h"
#include "db/sql/dbUtils.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/UserFile.h"
#include "impexp/XmlNames.h"

namespace qv {

namespace {

std::wstring CountNoun(int64_t n, const wchar_t* noun) {
    return std::to_wstring(n) + L" " + noun + (n == 1 ? L"" : L"s");
}

// A dot counts only when no slash or backslash follows it: "out.d/data" has no extension,
// "out.d/data.json" has "json".
std::wstring FileExt(const std::wstring& name) {
    const size_t dot = name.find_last_of(L"./\\");
    return dot == std::wstring::npos || name[dot] != L'.' ? std::wstring() : name.substr(dot + 1);
}

// The code point of XML 1.0's Char production.
bool XmlChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// One node of the export tree: a table and the tables nested in its rows.
struct TExpTreeItem {
    // Null only for the root, which stands for the document's top element and has no rows.
    TdgTable* tbl = nullptr;
    std::vector<std::unique_ptr<TExpTreeItem>> items;
    // The block of rows being written. Nested tables read their parent's values from it, so it
    // must stay alive while they run.
    std::unique_ptr<TTableData> td;
    std::unique_ptr<TDBManager> conn; // a nested table's own connection
    // Index within td of the row being written; ResolveCondition reads the parent's cells at this
    // index.
    int row = 0;
    // path starts as the table's full XML path and is cut to the part below its parent by
    // CalcPath.
    std::wstring path, tblname;
    TExpTreeItem* parent = nullptr;
    std::vector<TdgColumn*> cols;
    // Marks the columns already dealt with in the current row; rows of flat tables do not use it.
    std::vector<bool> written;
    std::vector<int> badChars;       // per column: characters XML could not carry
    std::vector<std::string> names8; // the columns' paths in UTF-8
    bool flat = true;                // every column path is one component of its own

    // Collects the columns that are not skipped. cols, written, badChars and names8 share one
    // index, which is also the column's position in the SELECT. The column pointers belong to the
    // table, so its columns must not change during the export.
    explicit TExpTreeItem(TdgTable* t) : tbl(t) {
        if (!t) return;
        path = t->name;
        tblname = t->GetTableName();
        for (auto& c : t->Columns)
            if (c->genType != gtSkip) cols.push_back(c.get());
        written.assign(cols.size(), false);
        badChars.assign(cols.size(), 0);
        for (size_t k = 0; k < cols.size(); ++k) {
            const std::wstring& p = cols[k]->lookupCol;
            names8.push_back(EncodeUtf8(p));
            // One column that is empty, "<value>" or nested makes the whole table non-flat: "id"
            // and "name" are flat, adding "addr/city" ends that. Two equal paths end it too.
            if (p.empty() || p == L"<value>" || p.find(L'/') != std::wstring::npos) flat = false;
            for (size_t j = 0; j < k && flat; ++j)
                if (CompareIdentText(cols[j]->lookupCol, p) == 0) flat = false;
        }
    }

    // Puts the item below the table whose path contains it, whatever the order of the calls. If
    // "root/order/line" came first and "root/order" follows, the earlier item moves below the
    // later one. It compares full paths, so all items must be added before CalcPath shortens them.
    void Add(std::unique_ptr<TExpTreeItem> item) {
        for (auto& c : items)
            if (IsPathPrefix(c->path, item->path)) {
                c->Add(std::move(item));
                return;
            }
        for (size_t i = 0; i < items.size();) {
            if (IsPathPrefix(item->path, items[i]->path)) {
                std::unique_ptr<TExpTreeItem> moved = std::move(items[i]);
                // The index is not advanced here, because the next item has just moved into this
                // place.
                items.erase(items.begin() + std::ptrdiff_t(i));
                item->Add(std::move(moved));
            } else {
                ++i;
            }
        }
        items.push_back(std::move(item));
    }

    // Makes the paths relative and sets the parents. The children go first, since they cut off
    // this item's path by its length and need it still whole: with "root/order" above
    // "root/order/line" the child keeps "line".
    void CalcPath(TExpTreeItem* p) {
        parent = p;
        for (auto& c : items) c->CalcPath(this);
        if (tbl) {
            if (p && !p->path.empty()) path.erase(0, p->path.size() + 1);
            return;
        }
        // The root: the first component every child shares, else "root".
        std::wstring first;
        bool shared = !items.empty();
        for (size_t i = 0; i < items.size() && shared; ++i) {
            const size_t slash = items[i]->path.find(L'/');
            // A path of one component is the row element itself, so it has nothing to give up to
            // the root.
            if (slash == std::wstring::npos) {
                shared = false;
                break;
            }
            const std::wstring comp = items[i]->path.substr(0, slash);
            if (i == 0)
                first = comp;
            else if (CompareIdentText(comp, first) != 0)
                shared = false;
        }
        if (shared) {
            path = first;
            // The shared component is now the root's name, so the children drop it:
            // "root/sales/orders" becomes "sales/orders".
            for (auto& c : items) c->path.erase(0, first.size() + 1);
        } else {
            path = L"root";
        }
    }

    // Estimates the progress total. Each row is taken to carry every nested table in full: 10 rows
    // with a nested table of 3 give 10 + 10 * 3 = 40. A negative count is taken as 0, and the root
    // counts as one row.
    int64_t RowCount() const {
        const int64_t n = tbl ? std::max(tbl->rowCount, 0) : 1;
        return n + n * EmbRows();
    }
    int64_t EmbRows() const {
        int64_t s = 0;
        for (auto& c : items) s += c->RowCount();
        return s;
    }
};

class TXmlWriter {
public:
    // The file is borrowed and never closed here. The buffer is written out once it reaches 1 MiB,
    // so the last part needs a final Flush by the caller.
    TXmlWriter(std::FILE* f, bool json) : f_(f), json_(json) { buf_.reserve(1 << 20); }

    bool Json() const { return json_; }
    int Depth() const { return int(st_.size()); }

    void Raw(std::string_view s) {
        buf_.append(s);
        if (buf_.size() >= (1u << 20)) Flush();
    }
    void Flush() {
        if (buf_.empty()) return;
        // A short write, as on a full disk, ends the export through the exception, which
        // ExportDataToXML catches.
        if (std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) throw std::runtime_error("Write error.");
        buf_.clear();
    }

    void WriteIndent(int n) {
        Raw("\r\n");
        buf_.append(size_t(n), '\t');
    }

    // JSON only. An object's brace is written with its first member and not when the member is
    // opened, because until then the value could still turn out to be plain text or null. At the
    // outermost level nothing is written; the caller supplies those braces.
    void WriteMemberSeparator() {
        if (st_.empty()) return;
        if (st_.back().empty) {
            st_.back().empty = false;
            Raw("{");
        } else {
            Raw(",");
        }
        WriteIndent(Depth());
    }

    // Finishes an XML start tag that was left open for attributes, if there is one. With empty
    // set, the element ends as "/>" and leaves the stack at once. In JSON only the empty case does
    // something: it closes the top member.
    void CloseStartTag(bool empty) {
        if (!json_) {
            if (pending_ && Depth() > 0) {
                pending_ = false;
                if (empty) {
                    Raw("/>");
                    st_.pop_back();
                } else {
                    Raw(">");
                }
            }
        } else if (empty) {
            CloseToLevel(Depth() - 1);
        }
    }

    // Opens an element or member below the top of the stack. With closeTag false the XML start tag
    // stays open so that WriteAttribute can follow; the next child, text or close completes it.
    void OpenElement(const std::wstring& name, bool closeTag) {
        CloseStartTag(false);
        if (json_) {
            WriteMemberSeparator();
            Quoted(EncodeUtf8(name));
            Raw(":");
        } else {
            WriteIndent(Depth());
            Raw("<");
            Raw(EncodeUtf8(name));
            if (closeTag)
                Raw(">");
            else
                pending_ = true;
        }
        st_.push_back({name, true, false});
        // The parent now has a child, so its end tag goes on a line of its own.
        if (Depth() > 1) st_[st_.size() - 2].empty = false;
    }

    // In XML this must come straight after OpenElement with closeTag false, before text or
    // children. In JSON an attribute is a member like the others.
    void WriteAttribute(const std::wstring& name, const std::string& value8) {
        if (json_) {
            WriteMemberSeparator();
            Quoted(EncodeUtf8(name));
            Raw(":");
            Quoted(value8);
        } else {
            Raw(" ");
            Raw(EncodeUtf8(name));
            Raw("=\"");
            Escaped(value8, true);
            Raw("\"");
        }
    }

    // The top element's text (JSON: its value), once.
    void WriteText(const std::string& value8) {
        CloseStartTag(false);
        if (json_)
            Quoted(value8);
        else
            Escaped(value8, false);
        // Keeps CloseToLevel from adding "{}" after a JSON value.
        if (!st_.empty()) st_.back().valued = true;
    }
    // A column of one component as a whole element or member (name8 already safe), NULL as
    // JSON null and left out in XML: the rows of flat tables take this path.
    void WriteLeaf(const std::string& name8, const std::string* value8) {
        // Returns before the start tag is completed, so an XML row with nothing but NULLs can
        // still end as "/>".
        if (!json_ && !value8) return;
        CloseStartTag(false);
        if (json_) {
            WriteMemberSeparator();
            Quoted(name8);
            Raw(":");
            if (value8)
                Quoted(*value8);
            else
                Raw("null");
            return;
        }
        // The leaf never goes on the stack, so the parent is marked here by hand.
        if (!st_.empty()) st_.back().empty = false;
        WriteIndent(Depth());
        buf_ += '<';
        buf_ += name8;
        buf_ += '>';
        Escaped(*value8, false);
        buf_ += "</";
        buf_ += name8;
        buf_ += '>';
    }
    // JSON: the top member's value is null.
    void WriteNull() {
        Raw("null");
        if (!st_.empty()) st_.back().valued = true;
    }

    void CloseToLevel(int level) {
        // An element whose start tag is still open has no content and ends as "/>". The root is
        // exempt at depth 1 and gets a separate end tag.
        if (!json_) CloseStartTag(Depth() >= 2 && level < Depth());
        while (Depth() > level) {
            const TEntry& e = st_.back();
            if (json_) {
                // Three cases: members were written, so the brace is closed; a value was written,
                // so nothing is due; neither, so the member becomes an empty object.
                if (!e.empty) {
                    WriteIndent(Depth() - 1);
                    Raw("}");
                } else if (!e.valued) {
                    Raw("{}");
                }
            } else {
                // After plain text the end tag follows directly. A line break there would become
                // part of the value.
                if (!e.empty) WriteIndent(Depth() - 1);
                Raw("</");
                Raw(EncodeUtf8(e.name));
                Raw(">");
            }
            st_.pop_back();
        }
    }

    // Opens the components of p before its last "/" that the stack does not hold yet (closing
    // what lies beside them); p keeps its last component.
    void OpenPath(std::wstring& p) {
        // i is the stack level the next component is compared with.
        int i = 0;
        for (;;) {
            const size_t slash = p.find(L'/');
            if (slash == std::wstring::npos) break;
            const std::wstring comp = p.substr(0, slash);
            p.erase(0, slash + 1);
            // The root's name may be missing from the path, so a mismatch at level 0 only moves on
            // to level 1. With root, sales, dbo open, "sales/hr/staff" passes root, matches sales,
            // closes dbo, opens hr and leaves "staff" in p.
            while (i < Depth()) {
                if (CompareIdentText(comp, st_[size_t(i)].name) == 0) break;
                if (i != 0) {
                    CloseToLevel(i);
                    break;
                }
                i = 1;
            }
            if (i >= Depth()) OpenElement(comp, true);
            ++i;
        }
        // Closes what is still open below the path, such as the previous child. A path without a
        // slash closes nothing.
        if (i > 0) CloseToLevel(i);
    }

    // The text as a JSON string: quote, backslash and slash escaped, every control character
    // as its short escape or \u00XX.
    void Quoted(std::string_view s) {
        static const char hex[] = "0123456789abcdef";
        buf_ += '"';
        for (const char ch : s) {
            // Unsigned, so the bytes of multi-byte UTF-8 characters are not negative and do not
            // pass for control characters below 0x20.
            const unsigned char c = static_cast<unsigned char>(ch);
            switch (c) {
                case '"':
                    buf_ += "\\\"";
                    break;
                case '\\':
                    buf_ += "\\\\";
                    break;
                case '/':
                    buf_ += "\\/";
                    break;
                case '\b':
                    buf_ += "\\b";
                    break;
                case '\t':
                    buf_ += "\\t";
                    break;
                case '\n':
                    buf_ += "\\n";
                    break;
                case '\f':
                    buf_ += "\\f";
                    break;
                case '\r':
                    buf_ += "\\r";
                    break;
                default:
                    if (c < 0x20) {
                        buf_ += "\\u00";
                        buf_ += hex[c >> 4];
                        buf_ += hex[c & 15];
                    } else {
                        buf_ += ch;
                    }
            }
        }
        buf_ += '"';
        // The loop appends straight to the buffer without Raw, so the size is checked here, once a
        // string.
        if (buf_.size() >= (1u << 20)) Flush();
    }

    // XML text or attribute value: the markup characters as entities, a carriage return (and,
    // in an attribute, a tab and a line feed) as a character reference, so a reader gets them
    // back as written instead of normalised.
    void Escaped(std::string_view s, bool attr) {
        // Working byte by byte is enough, since no byte of a multi-byte UTF-8 character equals one
        // of these ASCII characters.
        for (const char ch : s) {
            switch (ch) {
                case '"':
                    buf_ += "&quot;";
                    break;
                case '&':
                    buf_ += "&amp;";
                    break;
                case '<':
                    buf_ += "&lt;";
                    break;
                case '>':
                    buf_ += "&gt;";
                    break;
                case '\r':
                    buf_ += "&#13;";
                    break;
                case '\n':
                    if (attr)
                        buf_ += "&#10;";
                    else
                        buf_ += ch;
                    break;
                case '\t':
                    if (attr)
                        buf_ += "&#9;";
                    else
                        buf_ += ch;
                    break;
                default:
                    buf_ += ch;
            }
        }
        if (buf_.size() >= (1u << 20)) Flush();
    }

private:
    struct TEntry {
        std::wstring name;
        bool empty;  // no child element or member yet
        bool valued; // a text value was written
    };
    std::FILE* f_;
    bool json_;
    // XML only: the start tag of the top element still lacks its closing bracket.
    bool pending_ = false;
    std::vector<TEntry> st_;
    std::string buf_;
};

// Runs the selects and turns rows into writer calls. The two flags tell the caller why an export
// stopped: after failed the file is abandoned, after cancelled it is kept with the rows written so
// far.
class TExporter {
public:
    TExporter(TDBManager& dbm, TdgProject& p, TXmlWriter& w) : dbm_(dbm), p_(p), w_(w) {}

    bool failed = false;
    bool cancelled = false;

    // True when the export must stop.
    bool ExportTreeItem(TExpTreeItem& item) {
        // Drops the rows of an earlier run, as a nested item comes here again for each row of its
        // parent.
        item.td.reset();
        TdgTable& t = *item.tbl;
        TDBManager* conn = &dbm_;
        // The parent's result is still being fetched on its connection, so a nested table needs
        // another one. It is cloned once and kept in the item for the parent's later rows. Tables
        // directly below the root use the main connection.
        if (item.parent && item.parent->tbl) {
            if (!item.conn) item.conn = dbm_.Clone(false);
            if (!item.conn || !item.conn->connected) {
                Log(L"Error selecting table. " + dbm_.lastError, 2);
                failed = true;
                return true;
            }
            conn = item.conn.get();
        }
        const TDbType db = conn->dbType;
        // Reads the current rows of the enclosing tables, so it has to run anew for each parent
        // row.
        std::wstring cond = ResolveCondition(item, db);
        if (!cond.empty()) cond = L" WHERE (" + cond + L"\n)";
        const std::wstring ownDb = conn->dbConn.dbName;
        if (!p_.SwitchDatabase(t.objPath, conn)) {
            // The table is skipped and the export goes on, but first the connection has to return
            // to its own database for the tables that follow.
            conn->dbConn.dbName = ownDb;
            if (!conn->Reconnect()) Log(L"Reconnecting to " + ownDb + L" failed. " + conn->lastError, 2);
            return false;
        }
        std::wstring sql = L"SELECT ";
        for (size_t k = 0; k < item.cols.size(); ++k) {
            if (k) sql += L",";
            // The select list follows cols, which makes cell k of a row belong to column k
            // everywhere below.
            sql += DelimName(item.cols[k]->name, db);
        }
        sql += L" FROM " + DelimQualName(t.objPath, db, false) + cond;

        // Reconnects only if the switch really changed the database.
        auto switchBack = [&] {
            if (!EqualIdentText(conn->dbConn.dbName, ownDb)) {
                conn->dbConn.dbName = ownDb;
                if (!conn->Reconnect()) Log(L"Reconnecting to " + ownDb + L" failed. " + conn->lastError, 2);
            }
        };
        // Held until this method returns, which covers the whole fetch loop and the nested exports
        // inside it.
        TDbLock lock(*conn);
        conn->lastError.clear();
        item.td = std::make_unique<TTableData>(conn);
        ++conn->noLogCnt;
        const bool ok = conn->Execute(sql, true, db == dbOracle) && item.td->PrepareFetch();
        if (!ok) {
            Log(L"Error selecting table. " + conn->lastError, 2);
            --conn->noLogCnt;
            conn->StmtClose(false);
            item.td.reset();
            switchBack();
            // With an errProcType of 0 a failed select costs only this table: progress moves on by
            // its expected rows and the export continues. With another value everything stops.
            if (p_.errProcType != 0) {
                failed = true;
                return true;
            }
            p_.Process->IncProc(std::max(t.rowCount, 0));
            return false;
        }
        item.td->fetchCnt = TdgProject::kBlockRows;
        // OpenPath opens the leading components once and leaves the last one here, which then
        // names every row: "sales/orders" opens sales and repeats orders.
        std::wstring rowName = item.path;
        w_.OpenPath(rowName);
        // Taken after OpenPath, so closing a row to this level leaves the table's enclosing
        // elements open.
        const int depth = w_.Depth();
        int64_t total = 0;
        bool abort = false;
        for (;;) {
            const int n = item.td->Fetch();
            // The end of the rows and a failed fetch both land here; fetchFailed tells them apart
            // after the loop.
            if (n <= 0) break;
            total += n;
            Log(CountNoun(total, L"record") + L" fetched from table " + t.objPath, 1);
            const int rows = item.td->RowsCnt();
            for (int r = 0; r < rows && !abort; ++r) {
                if (p_.Process->NeedBreak()) {
                    cancelled = true;
                    abort = true;
                    break;
                }
                p_.Process->IncProc(1);
                // Counts within the block, as Clear empties td before the next fetch.
                item.row = r;
                w_.OpenElement(rowName, false);
                WriteRowColumns(item, L"");
                // Nested tables go inside the row element that is still open, after the row's own
                // columns, while item.row points at this row.
                for (auto& c : item.items)
                    if (ExportTreeItem(*c)) {
                        abort = true;
                        break;
                    }
                w_.CloseToLevel(depth);
            }
            if (abort) break;
            const int64_t rest = int64_t(std::max(t.rowCount, 0)) - rows;
            if (rest > 0) p_.Process->IncProc(int(std::min<int64_t>(rest * (1 + item.EmbRows()), INT32_MAX)));
            item.td->Clear();
        }
        // Rows fetched before the failure are already written. Whether they are kept depends on
        // errProcType, as with a failed select.
        if (!abort && item.td->fetchFailed) {
            Log(L"Error selecting table. " + item.td->fetchError, 2);
            if (p_.errProcType != 0) {
                failed = true;
                abort = true;
            }
        }
        for (size_t k = 0; k < item.cols.size(); ++k)
            if (item.badChars[k]) {
                Log(L"Column " + item.cols[k]->name + L" of table " + t.objPath + L": " +
                        std::to_wstring(item.badChars[k]) + L" characters that XML cannot hold were written as U+FFFD.",
                    3);
                // Reset because a nested item is exported again for the next parent row and would
                // otherwise report the same characters twice.
                item.badChars[k] = 0;
            }
        --conn->noLogCnt;
        conn->StmtClose(false);
        switchBack();
        return abort;
    }

    // Describes one table in the metadata: its object path, the XML path of its rows, and an empty
    // element for each column with key, type and value path. ReadXmlHeader and ReadJsonHeader take
    // the same layout apart, so changes must be made on both sides.
    void WriteTableHeader(TExpTreeItem& item) {
        w_.OpenElement(L"table", false);
        w_.WriteAttribute(L"path", EncodeUtf8(item.tbl->objPath));
        // Where the rows and values stand, so an import of this file maps itself.
        w_.WriteAttribute(L"xmlpath", EncodeUtf8(item.tbl->name));
        for (TdgColumn* c : item.cols) {
            // The safe form of the database name, which the import turns back into the column's
            // name.
            w_.OpenElement(XmlSafeName(c->name), false);
            w_.WriteAttribute(L"key", c->keys ? EncodeUtf8(std::wstring(1, c->keys)) : std::string());
            w_.WriteAttribute(L"type", EncodeUtf8(c->datatype));
            w_.WriteAttribute(L"xmlpath", EncodeUtf8(c->lookupCol));
            // Ends the column as "/>" in XML and with a brace in JSON, so the next column becomes
            // its sibling.
            w_.CloseStartTag(true);
        }
        w_.CloseToLevel(w_.Depth() - 1);
    }

    void Log(const std::wstring& m, int type) {
        if (p_.Process) p_.Process->LogMsg(m, type);
    }

private:
    // The text of a column path below sub-path s ("" when s is empty: the whole path); false
    // when the column is not below s.
    static bool Below(const std::wstring& s, const std::wstring& colPath, std::wstring& rel) {
        if (s.empty()) {
            rel = colPath;
            return true;
        }
        if (!IsPathPrefix(s, colPath)) return false;
        // Skips the slash as well: below "addr", the path "addr/city" leaves "city".
        rel = colPath.substr(s.size() + 1);
        return true;
    }

    bool IsNull(TExpTreeItem& item, size_t k) { return item.td->CellIsNull(int(k), item.row); }

    // The cell's text in UTF-8; XML: characters it cannot carry become U+FFFD (counted).
    std::string FormatCellValue(TExpTreeItem& item, size_t k, const uint8_t* cell = nullptr) {
        // The buffer is shared by all cells, and the result is an encoded copy of it.
        cell_.clear();
        item.td->AppendCellAt(int(k), cell ? cell : item.td->CellAt(int(k), item.row), cell_);
        if (!w_.Json()) {
            bool plain = true;
            // Most text passes this quick scan and skips the slower loop. Units from 0xD800 up
            // need that loop, because surrogates have to be judged as a whole code point.
            for (const wchar_t ch : cell_)
                if ((unsigned(ch) < 0x20 && ch != L'\t' && ch != L'\n' && ch != L'\r') || unsigned(ch) >= 0xD800) {
                    plain = false;
                    break;
                }
            for (size_t i = 0; !plain && i < cell_.size();) {
                size_t adv = 1;
                const uint32_t cp = CodePointAt(cell_, i, adv);
                if (!XmlChar(cp)) {
                    // The replacement is one unit long even if the bad code point took two, so the
                    // step is set to 1.
                    cell_.replace(i, adv, 1, wchar_t(0xFFFD));
                    ++item.badChars[k];
                    adv = 1;
                }
                i += adv;
            }
        }
        return EncodeUtf8(cell_);
    }

    // Whether some column not yet written below path s (of the row) holds a value.
    bool AnyValueBelow(TExpTreeItem& item, const std::wstring& s) {
        for (size_t k = 0; k < item.cols.size(); ++k) {
            if (item.written[k]) continue;
            const std::wstring& cp = item.cols[k]->lookupCol;
            if ((CompareIdentText(cp, s) == 0 || IsPathPrefix(s, cp)) && !IsNull(item, k)) return true;
        }
        return false;
    }
    // Marks the columns at and below s as done, so that several NULL columns under one element are
    // not looked at again.
    void MarkBelow(TExpTreeItem& item, const std::wstring& s) {
        for (size_t k = 0; k < item.cols.size(); ++k) {
            const std::wstring& cp = item.cols[k]->lookupCol;
            if (CompareIdentText(cp, s) == 0 || IsPathPrefix(s, cp)) item.written[k] = true;
        }
    }

    // Writes the part of a row that lies below sub-path s, first attributes, then child elements,
    // then text, and calls itself for each child. With "addr/city" and "addr/zip", the call for
    // the row opens addr, and the call for "addr" writes city and zip into it.
    void WriteRowColumns(TExpTreeItem& item, const std::wstring& s) {
        if (s.empty() && item.flat) {
            // One walk over the row's cells; attributes first, then one element or member a column.
            cells_.resize(item.cols.size());
            // The cells lie one after another, so one pass finds all their addresses. Nested
            // tables reuse cells_, but only after this row's columns are written.
            const uint8_t* cell = item.td->CellAt(0, item.row);
            for (size_t k = 0; k < cells_.size(); ++k) {
                cells_[k] = cell;
                // There is no step beyond the last cell, as nothing of this row follows it.
                if (k + 1 < cells_.size()) cell = TBaseTableData::NextCell(cell);
            }
            // Two passes are needed because the first leaf completes the XML start tag, after
            // which no attribute can be added.
            for (int pass = 0; pass < 2; ++pass)
                for (size_t k = 0; k < item.cols.size(); ++k) {
                    if (item.cols[k]->attribute != (pass == 0)) continue;
                    // Only a length of -1 means NULL. A cell of length 0 is still written, as an
                    // empty element or string.
                    const bool null = TBaseTableData::CellLen(cells_[k]) == -1;
                    if (pass == 0) {
                        if (!null)
                            w_.WriteAttribute(item.cols[k]->lookupCol, FormatCellValue(item, k, cells_[k]));
                        else if (w_.Json())
                            w_.WriteLeaf(item.names8[k], nullptr);
                        continue;
                    }
                    if (null) {
                        w_.WriteLeaf(item.names8[k], nullptr);
                    } else {
                        const std::string v = FormatCellValue(item, k, cells_[k]);
                        w_.WriteLeaf(item.names8[k], &v);
                    }
                }
            return;
        }
        // Cleared only in the call for the whole row; the calls for children share the marks.
        if (s.empty()) item.written.assign(item.cols.size(), false);
        std::wstring rel;
        // Attributes: single-component paths of columns flagged so.
        for (size_t k = 0; k < item.cols.size(); ++k) {
            TdgColumn& c = *item.cols[k];
            // Takes only flagged columns that sit directly at this level. "addr/city" is left for
            // the call with s "addr", where its rest is the single component "city".
            if (item.written[k] || !c.attribute || !Below(s, c.lookupCol, rel) || rel.empty() ||
                rel.find(L'/') != std::wstring::npos || rel == L"<value>")
                continue;
            item.written[k] = true;
            if (IsNull(item, k)) {
                if (w_.Json()) {
                    w_.WriteMemberSeparator();
                    w_.Quoted(EncodeUtf8(rel));
                    w_.Raw(":");
                    w_.WriteNull();
                }
                continue;
            }
            w_.WriteAttribute(rel, FormatCellValue(item, k));
        }
        // Child elements.
        const int a = w_.Depth();
        // Columns of one child need not stand together: the first one found opens the element, and
        // the call for it writes the others too.
        for (size_t k = 0; k < item.cols.size(); ++k) {
            TdgColumn& c = *item.cols[k];
            if (item.written[k] || !Below(s, c.lookupCol, rel) || rel.empty() || rel == L"<value>") continue;
            // A rest of "geo/lat" below "addr" gives the component "geo" and the child "addr/geo".
            const std::wstring comp = rel.substr(0, rel.find(L'/'));
            const std::wstring child = s.empty() ? comp : s + L"/" + comp;
            if (!AnyValueBelow(item, child)) {
                // Every value there is NULL: the element is left out (JSON: a null member for a
                // single column).
                if (w_.Json() && CompareIdentText(c.lookupCol, child) == 0) {
                    std::wstring p = item.tbl->name + L"/" + child;
                    w_.OpenPath(p);
                    w_.OpenElement(p, false);
                    w_.WriteNull();
                }
                MarkBelow(item, child);
                continue;
            }
            // The table's uncut path is used, since OpenPath matches from the bottom of the stack.
            // That also closes the child written before this one.
            std::wstring p = item.tbl->name + L"/" + child;
            w_.OpenPath(p);
            // The start tag stays open, because the call below may begin with attributes.
            w_.OpenElement(p, false);
            WriteRowColumns(item, child);
        }
        // Closes the last child, so that text lands in this element and not inside the child.
        if (w_.Depth() > a) w_.CloseToLevel(a);
        // The text of the element itself.
        for (size_t k = 0; k < item.cols.size(); ++k) {
            if (item.written[k]) continue;
            const std::wstring& cp = item.cols[k]->lookupCol;
            const bool self = s.empty() ? (cp.empty() || cp == L"<value>")
                                        : (CompareIdentText(cp, s) == 0 || CompareIdentText(cp, s + L"/<value>") == 0);
            if (!self) continue;
            item.written[k] = true;
            if (IsNull(item, k)) {
                if (w_.Json()) w_.WriteNull();
            } else {
                w_.WriteText(FormatCellValue(item, k));
            }
            // One text for each element. A second column with the same path stays unmarked, so the
            // caller's loop gives it an element of its own if it holds a value.
            break;
        }
    }

    // The condition with every "table.column" of an enclosing table replaced by the literal of
    // that table's current row.
    std::wstring ResolveCondition(TExpTreeItem& item, TDbType db) {
        // Scans the text token by token. With a current orders row whose id is 7, "order_id =
        // orders.id" becomes "order_id = 7". Text that is not replaced is copied unchanged.
        const std::wstring& text = item.tbl->condition;
        if (TrimStr(text).empty()) return std::wstring();
        std::wstring out;
        const wchar_t* start = text.c_str();
        const wchar_t* p = start;
        // Everything before this point is already in out.
        const wchar_t* copied = start;
        TToken tok, prev;
        prev.p = nullptr;
        const wchar_t delim = GetDelimChar(db);
        TTokenType prevType = ttEof;
        for (;;) {
            const TTokenType tt = GetToken(p, tok, delim, true, false);
            if (tt == ttEof) break;
            // A dot right after an identifier may be such a reference; the identifier before it is
            // the possible table name.
            if (tt == ttSymbol && tok.len == 1 && *tok.p == L'.' && prev.p &&
                (prevType == ttIdent || prevType == ttDelimIdent)) {
                const std::wstring owner = prev.Text();
                // Goes outwards from the parent, so the nearest enclosing table of that name is
                // used.
                for (TExpTreeItem* a = item.parent; a && a->tbl; a = a->parent) {
                    if (CompareIdentText(a->tblname, owner) != 0) continue;
                    const wchar_t* save = p;
                    TToken name;
                    if (GetToken(p, name, delim, true, false) == ttIdent && a->td) {
                        const int col = a->td->FindColumn(name.Text());
                        if (col >= 0) {
                            // Copies up to the start of the table name, so the name and the dot
                            // vanish along with the column.
                            out.append(copied, prev.p);
                            out += a->td->GetCellScriptValue(col, a->row, db);
                            copied = name.pEnd();
                            p = name.pEnd();
                            break;
                        }
                    }
                    // No column was matched: scanning resumes behind the dot, and the reference
                    // stays in the text for the server.
                    p = save;
                    break;
                }
            }
            prev = tok;
            prevType = tt;
        }
        // The rest behind the last replacement, or the whole text if there was none.
        out.append(copied, start + text.size());
        return out;
    }

    TDBManager& dbm_;
    TdgProject& p_;
    TXmlWriter& w_;
    std::wstring cell_;
    std::vector<const uint8_t*> cells_;
};

} // namespace

TXmlExportResult ExportDataToXML(TDBManager& dbm, TdgProject& project, const std::wstring& fileName,
                                 const TXmlExportArgs& a) {
    TExpTreeItem root(nullptr);
    // Only active tables take part, each placed by its path and not by its position in the
    // project.
    for (auto& t : project.Tables)
        if (t->active) root.Add(std::make_unique<TExpTreeItem>(t.get()));
    root.CalcPath(nullptr);
    const int64_t total = root.RowCount();
    auto helper = std::make_unique<TProcessHelper>(project.saveLog, project.logFile, fileName, a.logProc,
                                                   int(std::min<int64_t>(total, INT32_MAX)), nullptr, a.logMemo);
    // The project only borrows the helper. Log and the progress calls of the exporter reach it
    // through this pointer while the export runs.
    project.Process = helper.get();
    if (a.toolWnd) helper->Register(cmdExportXml, L"Export data to XML", a.toolWnd, a.connInfo);
    TXmlExportResult result = xeFailed;
    {
        TUserFileWriter file;
        const std::wstring err = file.Open(fileName);
        if (!err.empty()) {
            helper->LogMsg(L"Can't open file " + fileName + L". " + err, 2);
        } else {
            // The file name alone chooses the format; an extension other than json gives XML.
            const bool json = EqualAsciiText(FileExt(fileName), L"json");
            TXmlWriter w(file.File(), json);
            TExporter ex(dbm, project, w);
            ++dbm.noLogCnt;
            try {
                // The writer adds no braces around the outermost member, so they are written here
                // and after the last close.
                if (json)
                    w.Raw("{\r\n");
                else
                    w.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
                // The start tag stays open for the attributes of a flat export.
                w.OpenElement(root.path, false);
                if (a.flatExport) {
                    w.WriteAttribute(L"generator", "Quorvane");
                    w.WriteAttribute(L"version", QV_PRODUCT_VERSION);
                    // Must come before qv_metadata, because the JSON import stops reading where
                    // that object ends.
                    w.WriteAttribute(L"dbtype", std::to_string(int(dbm.dbType)));
                    w.OpenElement(L"qv_metadata", true);
                    for (auto& c : root.items) ex.WriteTableHeader(*c);
                    // Closes the metadata but keeps the root open, so the rows follow as its
                    // children.
                    w.CloseToLevel(1);
                }
                helper->LogMsg(L"Starting data export process...", 64);
                for (auto& c : root.items)
                    if (ex.ExportTreeItem(*c)) break;
                // Also runs after a cancel, so a shortened file is still well-formed.
                w.CloseToLevel(0);
                if (json) w.Raw("\r\n}");
                // Must come before Commit, since the end of the document may still be in the
                // writer's buffer.
                w.Flush();
                if (ex.failed) {
                    file.Abandon();
                    helper->LogMsg(L"The export failed: " + fileName + L" was not written.", 2);
                } else {
                    const std::wstring cerr = file.Commit();
                    if (!cerr.empty())
                        helper->LogMsg(cerr, 2);
                    else
                        result = ex.cancelled ? xeCancelled : xeDone;
                }
            } catch (const std::exception& e) {
                // Write errors from Flush end here as well. The result keeps its first value,
                // xeFailed.
                file.Abandon();
                helper->LogMsg(L"Exception: " + ExceptionText(e), 2);
            }
            helper->LogMsg(L"Data export process completed", 64);
            if (!helper->Halted()) --dbm.noLogCnt;
        }
    }
    // Cleared before the helper is destroyed, so the project never holds a pointer to a dead
    // object.
    project.Process = nullptr;
    helper.reset();
    return result;
}

} // namespace qv
