#include "extensions/ExtBridges.h"

namespace qv {

void RegisterPortableBridges() { RegisterBridge<TNotifyEvent>(); }

} // namespace qv
