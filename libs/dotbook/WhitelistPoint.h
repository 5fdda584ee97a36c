#pragma once

#include "dotbook/WhitelistKey.h"

#include <QList>
#include <QString>

namespace dotbook {

// One entry of et.json's "points": a product code (informative only) and
// its allowed dot ids.
struct WhitelistPoint
{
    QString pd;
    QList<WhitelistKey> keys;
};

} // namespace dotbook
