#pragma once

#include <QString>

namespace dotbook {

// One allowed dot id and its type word ("Click", "Page", "Performance", ...).
struct WhitelistKey
{
    QString aad;
    QString type;
};

} // namespace dotbook
