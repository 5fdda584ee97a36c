#include "rycommon/IRyLog.h"

namespace RYL {

// Out of line, so that the interface's type information lives in this
// library only.
IRyLog::~IRyLog() = default;

} // namespace RYL
