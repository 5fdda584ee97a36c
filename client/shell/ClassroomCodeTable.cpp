// The registered classroom codes, one a row of the list of ClassroomCode.h,
// in its order (the order the bridge has always been given them in).
#include "shell/ClassroomCodeTable.h"

QList<int> ClassroomCodeTable::codes()
{
#define KWO_CLASSROOM_CODE_ROW(name, value) value,
    return {KWO_CLASSROOM_CODES(KWO_CLASSROOM_CODE_ROW)};
#undef KWO_CLASSROOM_CODE_ROW
}
