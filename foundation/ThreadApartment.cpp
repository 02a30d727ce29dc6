/*
 * Keeps one replaceable hook, initially a no-op, behind a reference.
 */
#include "foundation/ThreadApartment.h"

namespace qv {

TThreadApartment& ThreadApartment() {
    static TThreadApartment hook = [](bool) {};
    return hook;
}

} // namespace qv
