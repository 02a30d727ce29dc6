#include "db/SqlLiterals.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "db/ExportWriter.h"
#include "foundation/TextCodec.h"
#include "foundation/Variant.h"

namespace qv {

namespace {

// Targets whose plain literals keep backslashes (standard_conforming_strings) and that take
// escapes only inside E'...'.
bool UsesEStrings(TDbType db) { return db == dbPostgre || db == dbGreenplum; }
bool PlusConcat(TDbType db) { return db == dbSqlServer || db == dbSybASE || db == dbSybASA || db == dbAccess; }

const wchar_t* ConcatOperator(TDbType db) {
    if (PlusConcat(db)) return L" + ";
    if (db == dbMySql) return L", ";
    return L" || ";
}

const wchar_t* CharFunction(TDbType db) {
    switch (db) {
        case dbSqlServer:
        case dbMySql:
        case dbSybASE:
        case dbSybASA:
        case dbSqlite:
            return L"CHAR(";
        default:
            return L"CHR(";
    }
}

// Units 1-7, 11, 12, 14-25 and 27-31 have no backslash escape in MySQL: they need CHAR().
bool MySqlNeedsCharFunc(unsigned u) { return u >= 1 && u < 32 && u != 8 && u != 9 && u != 10 && u != 13 && u != 26; }

std::wstring Hex(unsigned v, int digits) {
    wchar_t buf[16];
    std::swprintf(buf, 16, L"%0*X", digits, v);
    return buf;
}

// The literal's size limit in the characters the server reads: Oracle refuses a literal of more
// than 4000 bytes (ORA-01704), DB2 one of more than 8168 characters here. 0: no limit.
std::size_t ChunkLimit(TDbType db) { return db == dbOracle ? 4000 : db == dbDB2 ? 8168 : 0; }

class TLiteralWriter {
public:
    TLiteralWriter(IExportWriter& exp, TDbType db, const void* data, std::size_t count, int unitSize,
                   const std::wstring& prefix)
        : exp_(exp), db_(db), count_(count), unitSize_(unitSize), prefix_(prefix) {
        if (unitSize == 2) {
            u16_.resize(count);
            std::memcpy(u16_.data(), data, count * 2);
        } else {
            u8_ = static_cast<const uint8_t*>(data);
        }
    }

    void Run() {
        escape_ = prefix_ == L"U&";
        PreScan();
        const std::size_t limit = ChunkLimit(db_);
        for (std::size_t i = 0; i < count_; ++i) {
            if (skip_) { // the low half of a pair written as one escape
                skip_ = false;
                continue;
            }
            const unsigned u = Unit(i);
            const std::size_t cost = Cost(u);
            if (limit && chunkUsed_ + cost > limit && (i > runStart_ || open_)) NewChunk(i);
            chunkUsed_ += cost;
            if (escape_ && (u < 32 || u == '\\' || u == '\'' || u > 127)) {
                EscapeUnit(i, u);
            } else if (u < 32) {
                ControlUnit(i, u);
            } else if (u == '\\' && BackslashEscapes()) {
                Escape(i, 1, L"\\\\");
            } else if (u == '\'') {
                Escape(i, 1, L"''");
            }
        }
        FlushRun(count_);
        if (open_) W(L"'");
        if (wrapped_) W(L")");
    }

private:
    unsigned Unit(std::size_t i) const { return unitSize_ == 2 ? unsigned(u16_[i]) : unsigned(u8_[i]); }

    bool BackslashEscapes() const {
        if (db_ == dbMySql || db_ == dbSybASA || db_ == dbRedshift) return true;
        return UsesEStrings(db_) && prefix_ == L"E";
    }

    void PreScan() {
        for (std::size_t i = 0; i < count_; ++i) {
            const unsigned u = Unit(i);
            if (db_ == dbMySql && MySqlNeedsCharFunc(u)) {
                W(L"concat(");
                wrapped_ = true;
                return;
            }
            if (db_ == dbOracle && unitSize_ == 2 && u > 127) {
                W(L"UNISTR(");
                wrapped_ = unistr_ = escape_ = true;
                return;
            }
        }
        // A PostgreSQL plain literal cannot hold an escape: the text needs E'...' when anything
        // in it must be escaped.
        if (UsesEStrings(db_) && !escape_ && prefix_.empty()) {
            for (std::size_t i = 0; i < count_; ++i) {
                const unsigned u = Unit(i);
                if (u < 32 || u == '\\') {
                    prefix_ = L"E";
                    break;
                }
            }
        }
    }

    // Characters of the literal that unit u costs as the server counts them: an escape 5,
    // a doubled quote 2, an 8-bit character above 127 up to 3 bytes in a UTF-8 database.
    std::size_t Cost(unsigned u) const {
        if (escape_ && (u < 32 || u == '\\' || u == '\'' || u > 127)) return 5;
        if (u == '\'') return 2;
        if (u > 127 && unitSize_ == 1) return 3;
        return 1;
    }

    void NewChunk(std::size_t i) {
        FlushRun(i);
        if (open_) {
            W(L"'");
            open_ = false;
        }
        if (unistr_) {
            // each piece its own UNISTR, so that no piece exceeds the limit after the call
            W(L") || UNISTR(");
            needOp_ = false;
        } else {
            needOp_ = true;
        }
        chunkUsed_ = 0;
    }

    void EscapeUnit(std::size_t i, unsigned u) {
        // PostgreSQL reads a character outside the BMP from its 6-digit form, not as two halves.
        if (IsPgFamily(db_) && unitSize_ == 2 && u >= 0xD800 && u <= 0xDBFF && i + 1 < count_) {
            const unsigned lo = Unit(i + 1);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                const unsigned cp = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                Escape(i, 2, L"\\+" + Hex(cp, 6));
                skip_ = true;
                return;
            }
        }
        Escape(i, 1, L"\\" + Hex(u, 4));
    }

    void ControlUnit(std::size_t i, unsigned u) {
        if (db_ == dbMySql) {
            const wchar_t* e = u == 0    ? L"\\0"
                               : u == 8  ? L"\\b"
                               : u == 9  ? L"\\t"
                               : u == 10 ? L"\\n"
                               : u == 13 ? L"\\r"
                               : u == 26 ? L"\\Z"
                                         : nullptr;
            if (e) return Escape(i, 1, e);
        } else if (db_ == dbSybASA) {
            return Escape(i, 1, u == 10 ? std::wstring(L"\\n") : L"\\x" + Hex(u, 2));
        } else if (IsPgFamily(db_) && (db_ == dbRedshift || prefix_ == L"E" || unitSize_ == 2)) {
            const wchar_t* e = u == 8    ? L"\\b"
                               : u == 9  ? L"\\t"
                               : u == 10 ? L"\\n"
                               : u == 12 ? L"\\f"
                               : u == 13 ? L"\\r"
                                         : nullptr;
            if (e) return Escape(i, 1, e);
            return Escape(i, 1, unitSize_ == 1 ? L"\\x" + Hex(u, 2) : L"\\" + Hex(u, 4));
        }
        CharFunc(i, u);
    }

    void OpenLiteral() {
        if (open_) return;
        if (needOp_) W(ConcatOperator(db_));
        W(prefix_);
        W(L"'");
        open_ = true;
        needOp_ = true; // whatever follows this piece joins it with the operator
    }

    void FlushRun(std::size_t upTo) {
        if (upTo > runStart_) {
            OpenLiteral();
            if (unitSize_ == 2)
                exp_.WriteWideBuf(u16_.data() + runStart_, upTo - runStart_);
            else
                exp_.WriteBuf(u8_ + runStart_, upTo - runStart_);
        }
        runStart_ = upTo;
    }

    void Escape(std::size_t i, std::size_t units, const std::wstring& text) {
        FlushRun(i);
        OpenLiteral();
        W(text);
        runStart_ = i + units;
    }

    void CharFunc(std::size_t i, unsigned u) {
        FlushRun(i);
        if (open_) {
            W(L"'");
            open_ = false;
        }
        if (needOp_) W(ConcatOperator(db_));
        needOp_ = true;
        W(CharFunction(db_) + std::to_wstring(u) + L")");
        runStart_ = i + 1;
        chunkUsed_ = 0;
    }

    void W(const std::wstring& s) { exp_.WriteWideStr(s); }

    IExportWriter& exp_;
    TDbType db_;
    std::size_t count_;
    int unitSize_;
    std::wstring prefix_;
    const uint8_t* u8_ = nullptr;
    std::u16string u16_;
    std::size_t runStart_ = 0, chunkUsed_ = 0;
    bool open_ = false, needOp_ = false, wrapped_ = false, escape_ = false, unistr_ = false;
    bool skip_ = false;
};

std::wstring Digits(long long v, int width) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%0*lld", width, v);
    return buf;
}

} // namespace

void WriteStringLiteral(IExportWriter& exp, TDbType db, const void* data, std::size_t count, int unitSize,
                        const std::wstring& prefix) {
    if (count == 0) {
        exp.WriteWideStr(L"''");
        return;
    }
    TLiteralWriter(exp, db, data, count, unitSize, prefix).Run();
}

std::wstring WideLiteralPrefix(TDbType db) {
    // MySQL's N'...' is the three-byte utf8 set, which refuses text outside the BMP: a plain
    // literal takes the connection's character set (utf8mb4) instead.
    if (db == dbAccess || db == dbSqlite || db == dbMySql) return L"";
    if (IsPgFamily(db)) return L"U&";
    return L"N";
}

std::wstring BinaryLiteral(TDbType db, const void* data, std::size_t len) {
    std::wstring hex;
    hex.reserve(len * 2);
    const auto* p = static_cast<const uint8_t*>(data);
    static const wchar_t digits[] = L"0123456789ABCDEF";
    for (std::size_t i = 0; i < len; ++i) {
        hex += digits[p[i] >> 4];
        hex += digits[p[i] & 15];
    }
    switch (db) {
        case dbOracle:
            return L"HEXTORAW('" + hex + L"')";
        case dbMySql:
        case dbSqlite:
            return L"X'" + hex + L"'";
        case dbDB2:
            return L"BLOB(X'" + hex + L"')";
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
            return L"decode('" + hex + L"', 'HEX')";
        default:
            return L"0x" + hex;
    }
}

std::wstring BoolLiteral(TDbType db, bool value) {
    switch (db) {
        case dbMySql:
        case dbPostgre:
        case dbRedshift:
        case dbGreenplum:
        case dbSqlite:
        case dbNetezza:
        case dbAccess:
            return value ? L"TRUE" : L"FALSE";
        default:
            return value ? L"1" : L"0";
    }
}

std::wstring DateTimeLiteral(TDbType db, const TSQLDateTime& value) {
    // Every digit of the fraction, not the column's display decimals: a value written back must
    // not lose its microseconds.
    TSQLDateTime dt = value;
    dt.dtDecimals = 0;
    const std::wstring text = dt.ToString();
    const bool hasDate = dt.Has(dtpDate), hasTime = dt.Has(dtpTime);
    const bool hasFraction = hasTime && dt.Has(dtpFraction) && text.find(L'.') != std::wstring::npos;
    const bool hasZoneName = hasTime && dt.Has(dtpTimeZoneName) && !dt.timezone_name.empty();
    const bool hasZone = hasTime && (hasZoneName || dt.Has(dtpTimeZone));
    auto quoted = [](const std::wstring& s) {
        // The text is digits and separators, except a zone name, whose quotes are doubled.
        std::wstring r = L"'";
        for (const wchar_t c : s) r += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
        return r + L"'";
    };
    if (dt.dtType == DtpBit(dtpTimeZoneName)) return quoted(text);
    if (db == dbOracle) {
        std::wstring fmt = hasDate ? L"YYYY-MM-DD" : L"";
        if (hasTime) {
            if (!fmt.empty()) fmt += L' ';
            fmt += hasFraction ? L"HH24:MI:SS.FF" : L"HH24:MI:SS";
            if (hasZone) fmt += hasZoneName ? L" TZR" : L" TZH:TZM";
        }
        const wchar_t* fn = hasZone ? L"TO_TIMESTAMP_TZ(" : hasFraction ? L"TO_TIMESTAMP(" : L"TO_DATE(";
        return fn + quoted(text) + L", '" + fmt + L"')";
    }
    if (db == dbSqlServer || db == dbSybASE) {
        // 'yyyy-mm-dd hh:mi:ss' is read as year-day-month by datetime under DATEFORMAT dmy;
        // 'yyyymmdd' and ISO 8601 with "T" are read the same under every setting.
        std::wstring d = hasDate ? Digits(dt.year, 4) + Digits(dt.month, 2) + Digits(dt.day, 2) : L"";
        if (!hasTime) return quoted(d);
        std::wstring t = text.substr(hasDate ? text.find(L' ') + 1 : 0);
        if (db == dbSybASE) return quoted(hasDate ? d + L" " + t : t);
        if (hasZone && !hasZoneName) {
            // "03:04:05.5 +05:30": datetimeoffset takes the offset right after the time
            const std::size_t sp = t.find(L' ');
            if (sp != std::wstring::npos) t.erase(sp, 1);
        }
        if (!hasDate) return quoted(t);
        return quoted(text.substr(0, text.find(L' ')) + L"T" + t);
    }
    if (db == dbMySql && hasZone) {
        // MySQL reads no zone inside a date-time literal (MariaDB refuses '... +05:30'): the
        // wall time is moved from its offset to the session's zone, the same instant.
        std::wstring local = text;
        const std::size_t cut = local.rfind(L' ');
        if (cut != std::wstring::npos && cut > 10) local.erase(cut);
        if (hasZoneName) return quoted(local);
        return L"CONVERT_TZ(" + quoted(local) + L", '" + text.substr(cut + 1) + L"', @@session.time_zone)";
    }
    return quoted(text);
}

std::wstring FloatLiteral(double d) {
    if (std::isnan(d)) return L"'NaN'";
    if (std::isinf(d)) return d < 0 ? L"'-Infinity'" : L"'Infinity'";
    // The display form (15 digits) where it reads back as the same double; else the digits
    // that do, so that a value written back is the value that was fetched (0.1 + 0.2 needs 17).
    const std::wstring text = SqlFloatText(d);
    if (std::wcstod(text.c_str(), nullptr) == d) return text;
    for (int digits = 16; digits <= 17; ++digits) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*g", digits, d);
        if (std::strtod(buf, nullptr) == d || digits == 17) return std::wstring(buf, buf + std::strlen(buf));
    }
    return text;
}

std::wstring SingleLiteral(float f) {
    if (!std::isfinite(f)) return FloatLiteral(f);
    // The fewest digits that read back as the same single: 1.1, not 1.10000002384186.
    for (int digits = 6; digits <= 9; ++digits) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (std::strtof(buf, nullptr) == f || digits == 9) return std::wstring(buf, buf + std::strlen(buf));
    }
    return FloatLiteral(f);
}

} // namespace qv
