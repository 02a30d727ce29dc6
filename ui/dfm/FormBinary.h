// The compact (binary) form of form text: the "TPF0" stream of the forms platform (each object
// as its class name, its name, its properties with typed values and its children), and the
// resource header that stands in front of it in a form resource. It carries exactly what the
// text carries, so text and compact form convert both ways without loss of meaning. Portable;
// readers never read past the bytes they are given and refuse with EFormTextError (line 0).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/dfm/FormTextTree.h"

namespace qv {

// Value types of the compact stream (the platform's numbers).
enum TFormValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
    vaDouble = 21
};

// The compact stream of a parsed tree ("TPF0" first), and back.
std::vector<uint8_t> EncodeFormBinary(const TFtObject& top);
TFtObject DecodeFormBinary(const uint8_t* data, std::size_t size);

// Form text to compact form and back (through the parsed tree).
std::vector<uint8_t> FormTextToBinary(const std::wstring& text);
std::wstring FormBinaryToText(const uint8_t* data, std::size_t size);

// The resource header of a form resource named resName (upper-cased, as the platform writes
// it): type RCDATA, memory flags $1030 and the data size, which FixFormResourceSize fills in
// once the data follows (at the offset returned).
std::size_t WriteFormResourceHeader(std::vector<uint8_t>& out, const std::wstring& resName);
void FixFormResourceSize(std::vector<uint8_t>& out, std::size_t sizeAt);
// The offset of the data behind a resource header (the short one of the platform's streams, or
// a 32-bit resource file entry); throws EFormTextError "Invalid stream format" when there is none.
std::size_t SkipFormResourceHeader(const uint8_t* data, std::size_t size);

// What the first bytes of a form stream say it is.
enum TFormStreamKind { fskCompact, fskText, fskUnknown };
TFormStreamKind FormStreamKind(const uint8_t* data, std::size_t size);

// Text of the form stream's bytes: UTF-8 after a byte-order mark, else UTF-8 when it is valid,
// else the system code page's bytes taken as Latin-1.
std::wstring FormStreamText(const uint8_t* data, std::size_t size);

} // namespace qv
