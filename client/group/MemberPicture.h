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
    // The member's key: "member_" followed by its id (a number counts as its
    // decimal text), as one safe file-name component; two members share it
    // only when they share the id. Empty for a member without an id.
    static QString memberKey(const QVariant &id);
    // The picture file of a key; empty when no resDir is set or the key is
    // empty.
    static QString path(const QString &key);
    // A server id as text; a JSON number never turns into exponent form.
    static QString idText(const QVariant &id);
};

} // namespace kwogroup
