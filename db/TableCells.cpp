// Cell access of the result-set store: text of text cells. (Held by the text fetch, which
// stores every cell as text: 8-bit for rsCHAR columns, UTF-16 for the others.)
#include "db/TableData.h"

#include <cstring>

#include "foundation/SysSeams.h"
#include "foundation/TextCodec.h"

namespace qv {

bool TBaseTableData::CellIsNull(int nCol, int nRow) { return CellLen(CellAt(nCol, nRow)) == -1; }

std::wstring TBaseTableData::GetCell(int nCol, int nRow) {
    const uint8_t* p = CellAt(nCol, nRow);
    const int32_t len = CellLen(p);
    if (len <= 0) return {};
    if (cols[size_t(nCol)].rawStorage == rsCHAR)
        return SysSeams().ansiToWide(std::string(reinterpret_cast<const char*>(p + 4), size_t(len)));
    std::u16string u(size_t(len) / 2, u'\0');
    std::memcpy(u.data(), p + 4, u.size() * 2);
    return Utf16ToWide(u.data(), u.size());
}

TVariant TBaseTableData::GetCellValue(int nCol, int nRow, bool preferString) {
    (void)preferString;
    if (CellIsNull(nCol, nRow)) return {};
    return GetCell(nCol, nRow);
}

wchar_t TBaseTableData::StorageKindChar(TRawStorage k) {
    if (k == rsCHAR || k == rsWCHAR) return L'#';
    if ((k >= rsINT8 && k <= rsBOOL) || k == rsDECIMALSTR) return L'$';
    if (k >= rsDATE && k <= rsINTERVALDS) return L'%';
    return L'&';
}

} // namespace qv
