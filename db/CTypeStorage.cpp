// ODBC C types to storage kinds.
#include "db/CTypeStorage.h"

namespace qv {

TRawStorage StorageOfCType(int cType, TRawStorage unknown) noexcept {
    // C type                                   code          storage
    // SQL_C_CHAR / SQL_C_WCHAR                 1 / -8        rsCHAR / rsWCHAR
    // SQL_C_BINARY                             -2            rsBINARY
    // SQL_C_TINYINT, SQL_C_STINYINT            -6, -26       rsINT8 (one signed byte)
    // SQL_C_UTINYINT                           -28           rsUINT8
    // SQL_C_SHORT, SQL_C_SSHORT / USHORT       5, -15 / -17  rsINT16 / rsUINT16
    // SQL_C_LONG, SQL_C_SLONG / ULONG          4, -16 / -18  rsINT32 / rsUINT32
    // SQL_C_SBIGINT / SQL_C_UBIGINT            -25 / -27     rsINT64 / rsUINT64
    // SQL_C_FLOAT / SQL_C_DOUBLE               7 / 8         rsFLOAT / rsDOUBLE
    // SQL_C_BIT                                -7            rsBIT
    // SQL_C_TYPE_DATE / TIME / TIMESTAMP       91 / 92 / 93  rsDATE / rsTIME / rsDATETIME
    // SQL_C_GUID                               -11           rsGUID
    // SQL_C_INTERVAL_YEAR .. _MONTH (ODBC 2)   -80 .. -82    rsINTERVAL
    // SQL_C_INTERVAL_DAY .. _MINUTE_TO_SECOND  -83 .. -92    rsINTERVALDS
    // The ODBC manager's own codes for the SQL Server time(n) and datetimeoffset columns are
    // 16384 (rsTIME) and 16385 (rsDATETIMETZ); SQL_WVARCHAR (-9) where a C type belongs reads
    // as wide text.
    switch (cType) {
        case 1:
            return rsCHAR;
        case -8:
        case -9:
            return rsWCHAR;
        case -2:
            return rsBINARY;
        case -6:
        case -26:
            return rsINT8;
        case -28:
            return rsUINT8;
        case 5:
        case -15:
            return rsINT16;
        case -17:
            return rsUINT16;
        case 4:
        case -16:
            return rsINT32;
        case -18:
            return rsUINT32;
        case -25:
            return rsINT64;
        case -27:
            return rsUINT64;
        case 7:
            return rsFLOAT;
        case 8:
            return rsDOUBLE;
        case -7:
            return rsBIT;
        case 91:
            return rsDATE;
        case 92:
        case 16384:
            return rsTIME;
        case 93:
            return rsDATETIME;
        case 16385:
            return rsDATETIMETZ;
        case -11:
            return rsGUID;
        default:
            if (cType >= -82 && cType <= -80) return rsINTERVAL;
            if (cType >= -92 && cType <= -83) return rsINTERVALDS;
            return unknown;
    }
}

} // namespace qv
