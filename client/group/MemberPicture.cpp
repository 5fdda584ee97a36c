/*
 * Turns a member id into a file-name key and the key into a picture path. Writers and readers must
 * both come through here to agree on the name.
 */
#include "group/MemberPicture.h"

#include <common/FileNameSanitizer.h>
#include <common/WholeNumber.h>

#include <QDir>

namespace kwogroup {

QString MemberPicture::idText(const QVariant &id)
{
    // JSON numbers arrive as doubles. A whole one is printed as an integer, and one that
    // WholeNumber rejects falls back to QVariant's own text.
    if (id.userType() == QMetaType::Double) {
        const std::optional<qint64> whole = kwo::WholeNumber::of(id.toDouble());
        if (whole)
            return QString::number(*whole);
    }
    return id.toString();
}

QString MemberPicture::memberKey(const QVariant &id)
{
    const QString text = idText(id);
    if (text.isEmpty())
        return QString();
    return kwo::FileNameSanitizer::component(QStringLiteral("member_") + text);
}

QString MemberPicture::path(const QString &key)
{
    const QStringList folders = QDir::searchPaths(QStringLiteral("resDir"));
    const QString folder = folders.isEmpty() ? QString() : folders.first();
    // Without a resource folder (or a key) there is no place for a picture.
    if (folder.isEmpty() || key.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + key + QStringLiteral(".png");
}

} // namespace kwogroup
