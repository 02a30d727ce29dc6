// The extensions data file ("qvDbMgmt.sep"): every extension unit compiled, with its manifest
// fields, the units and resource files it uses, its IL, event IL and compact form, and the
// bytes of every resource file. Little-endian; strings as a u16 count of UTF-16 code units:
//
//   u16 signature 43068 | u16 version (2; 1 is read) | i32 N | N unit records
//   | i32 R and R resource names (version 2) | (3N + R) u64 blob offsets | the blobs
//   unit record: u8 UnitType, u8 DbType, u8 DlgType, u32 DbVerNum, FileName, ObjType,
//                PrnObjType, CmdName, i32 used count + used unit indexes,
//                (version 2) i32 resource count + resource indexes
//
// The reader takes the whole file as one read-only view (a file mapping on Windows, shared
// with other readers and closed to writers) and hands out streams over it without copying.
// Offsets are checked against the file: a damaged file is refused, never read outside.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extensions/ExtUnits.h"

namespace qv {

constexpr uint16_t kExtDataSignature = 43068;
constexpr uint16_t kExtDataVersion = 2;
constexpr const wchar_t* ExtDataFileName = L"qvDbMgmt.sep";

// A read-only view of a whole file.
class IFileView {
public:
    virtual ~IFileView() = default;
    virtual const uint8_t* Data() const = 0;
    virtual std::size_t Size() const = 0;
};
// Opens and maps a file for reading; throws fs::EScriptError with the platform's message.
// The portable one reads the file into memory; Windows installs a file mapping.
using TFileViewOpener = std::function<std::unique_ptr<IFileView>(const std::wstring& path)>;
void SetFileViewOpener(TFileViewOpener opener);
std::unique_ptr<IFileView> OpenFileView(const std::wstring& path);

// Reads the file into units and resources (appended; those read before an error stay) and
// returns the view their streams point into. Throws fs::EScriptError: "Invalid extensions data
// file format.", "Invalid extensions data file version.", "List index out of bounds (%d)".
std::unique_ptr<IFileView> ReadExtData(const std::wstring& path, std::vector<std::unique_ptr<TUnitInfo>>& units,
                                       std::vector<std::unique_ptr<TResourceInfo>>& resources);
// The file's bytes of these units and resources (a used unit or resource that is not among
// them is written as index -1). Throws fs::EScriptError for a text longer than 65,535 units.
std::vector<uint8_t> WriteExtData(const std::vector<std::unique_ptr<TUnitInfo>>& units,
                                  const std::vector<std::unique_ptr<TResourceInfo>>& resources);

} // namespace qv
