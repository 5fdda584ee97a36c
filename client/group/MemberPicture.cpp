#include "group/MemberPicture.h"

#include <common/FileNameSanitizer.h>

#include <QDir>

namespace kwogroup {

QString MemberPicture::idText(const QVariant &id)
{
    if (id.userType() == QMetaType::Double) {
        const double d = id.toDouble();
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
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
