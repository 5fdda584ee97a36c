#pragma once

#include "dotbook/WhitelistPoint.h"

#include <QList>
#include <QString>

namespace dotbook {

// The allowed dot ids, read from an et.json file:
// {"points": [{"pd": "...", "key_ids": [{"aad": "...", "type": "..."}]}]}
class Whitelist
{
public:
    // Reads the file; a missing or malformed file leaves the list as it was
    // and returns false.
    bool load(const QString &path);
    // Type word of the first key whose id equals id (case-sensitive), in
    // file order; empty when the id is not listed.
    QString typeOf(const QString &id) const;
    const QList<WhitelistPoint> &points() const { return m_points; }

private:
    QList<WhitelistPoint> m_points;
};

} // namespace dotbook
