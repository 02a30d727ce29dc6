#include "foundation/FsPath.h"

#include "foundation/TextCodec.h"

namespace qv {

std::filesystem::path FsPath(const std::wstring& name) {
#ifdef _WIN32
    return std::filesystem::path(name);
#else
    return std::filesystem::path(EncodeUtf8(name));
#endif
}

} // namespace qv
