// The factory seam of the temporary data file.
#include "foundation/TempDataFile.h"

namespace qv {

TTempDataFileFactory& TempDataFileFactory() {
    static TTempDataFileFactory factory = &NewTempDataFile;
    return factory;
}

} // namespace qv
