#pragma once

#include <QString>
#include <QVariant>

namespace kwogroup {

// Where a group member's downloaded picture lies: "<first resDir folder>/
// <key>.png", the key made a safe file-name component, so the writer of the
// file and every reader find the same name and none leaves the folder.
class MemberPicture
{
public:
    // The member's name followed by its id (a number counts as its decimal
    // text), as one safe file-name component.
    static QString groupKey(const QString &name, const QVariant &id);
    // The picture file of a key; starts with "/" when no resDir is set.
    static QString path(const QString &key);
    // A server id as text; a JSON number never turns into exponent form.
    static QString idText(const QVariant &id);
};

} // namespace kwogroup
