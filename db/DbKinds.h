// Records shared by every database client: described columns, execution messages, raw cells
// and the ODBC-style binding records. The kinds themselves (TDbType, TDcType, TRawStorage) live
// in foundation/Kinds.h, apart from the options model.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Kinds.h"

namespace qv {

// The client captions: "ODBC", "OCI", "ADO.NET", "MySQL Native", "PostgreSQL Native".
const wchar_t* DcTypeName(TDcType t) noexcept;

// One described result column.
struct TDescRec {
    std::wstring colName, typeName, dataSource;
    int colSize = 0, colLen = 0;
    uint32_t charSet = 0;
    int typeId = 0, rawTypeId = 0, rawSize = 0;
    TRawStorage rawStorage = rsCHAR;
    int precision = 0, decimals = 0;
    bool isNull = false;
    uint8_t colKind = 0; // 0 ordinary, 1 long value read in pieces, 2 datetime/interval descriptor
    wchar_t col_isnull = 0, col_key = 0;
};
using TDescArr = std::vector<TDescRec>;

struct TExecMessage {
    std::wstring errMsg;
    int errLine = 0, errPos = 0;
    int errType = 0; // 0 error, 1 warning, 2 information
    int errLen = 0;
    struct {
        int left = 0, top = 0, right = 0, bottom = 0;
    } errHili;
    int errAbsPos = 0;
};
using TExecMsgArr = std::vector<TExecMessage>;
using PExecMsgArr = TExecMsgArr*;

// Raw rows of the result grid: cells of a length prefix and the bytes. The prefix is one byte
// for a length of 0 .. kRawCellShortMax (the common short value); the byte kRawCellLong and a
// 32-bit little-endian length for longer data; the byte kRawCellNull alone for NULL, which
// callers see as the length -1. A writer may use the long form for any length (readers take
// both); RawAppendCell and RawFinishCell write the short one where it fits.
using TRawData = std::vector<uint8_t>;
inline constexpr uint8_t kRawCellShortMax = 0xFD, kRawCellLong = 0xFE, kRawCellNull = 0xFF;
inline constexpr size_t kRawCellLongHead = 5;
// Bytes of the prefix of a cell of data length len (-1: NULL).
inline size_t RawCellHeadSize(int32_t len) { return len < 0 || len <= kRawCellShortMax ? 1 : kRawCellLongHead; }
// The data length of the cell whose prefix is at cell (-1 NULL).
inline int32_t RawCellLen(const uint8_t* cell) {
    if (cell[0] <= kRawCellShortMax) return cell[0];
    if (cell[0] == kRawCellNull) return -1;
    return int32_t(uint32_t(cell[1]) | uint32_t(cell[2]) << 8 | uint32_t(cell[3]) << 16 | uint32_t(cell[4]) << 24);
}
// Bytes of the prefix at cell: 1 or kRawCellLongHead.
inline size_t RawCellHead(const uint8_t* cell) { return cell[0] == kRawCellLong ? kRawCellLongHead : 1; }
// The cell after the one at cell.
inline const uint8_t* RawNextCell(const uint8_t* cell) {
    const int32_t len = RawCellLen(cell);
    return cell + RawCellHead(cell) + (len > 0 ? size_t(len) : 0);
}
// Writes the prefix of length len at `at` in its short form where it fits; returns its bytes.
inline size_t RawPutCellHead(uint8_t* at, int32_t len) {
    if (len < 0) {
        at[0] = kRawCellNull;
        return 1;
    }
    if (len <= kRawCellShortMax) {
        at[0] = uint8_t(len);
        return 1;
    }
    at[0] = kRawCellLong;
    for (int i = 0; i < 4; ++i) at[1 + i] = uint8_t(uint32_t(len) >> (8 * i));
    return kRawCellLongHead;
}
void RawAppendCell(TRawData& raw, const void* data, int32_t len);
// For writers that learn a cell's length only after its data: reserve kRawCellLongHead bytes
// at head, append the data after them, then RawFinishCell(raw, head, len) writes the prefix
// (len -1: NULL, the data dropped) and moves a short cell's data down to it.
void RawFinishCell(TRawData& raw, size_t head, int32_t len);
// Reads the cell at offset `pos` (advanced past it); false at the end or on a short cell.
bool RawReadCell(const TRawData& raw, size_t& pos, const uint8_t*& data, int32_t& len);

// ODBC-style parameter and column binding records; also filled for the MySQL and PostgreSQL
// managers. Field order and widths follow the ODBC call arguments.
struct TOdbcBindRec {
    uint16_t ParNumber = 0;
    int16_t IOType = 1;    // SQL_PARAM_INPUT
    int16_t ValueType = 0; // ODBC C type (or, with ParType 0, a TRawStorage in the low byte)
    int16_t ParType = 0;   // ODBC SQL type
    uint32_t ColSize = 0;
    int16_t DecDigits = 0;
    void* ParValue = nullptr;
    intptr_t BufLen = 0;
    intptr_t* StrInd = nullptr;
};
struct TOdbcDefRec {
    uint16_t ColNumber = 0;
    int16_t TargetType = 0;
    void* TargetValue = nullptr;
    intptr_t BufLen = 0;
    intptr_t* StrInd = nullptr;
    uint32_t RowSize = 0;
    uint32_t RowCnt = 1;
};

// ODBC C type codes used across the clients.
enum : int16_t {
    SQL_C_CHAR_ = 1,
    SQL_C_WCHAR_ = -8,
    SQL_C_SLONG_ = -16,
    SQL_C_ULONG_ = -18,
    SQL_C_SBIGINT_ = -25,
    SQL_C_DOUBLE_ = 8,
    SQL_C_BINARY_ = -2
};

} // namespace qv
