#include "MemberPicture.h"

#include <FileNameSanitizer.h>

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

QString MemberPicture::groupKey(const QString &name, const QVariant &id)
{
    return kwo::FileNameSanitizer::component(name + idText(id));
}

QString MemberPicture::path(const QString &key)
{
    const QStringList folders = QDir::searchPaths(QStringLiteral("resDir"));
    const QString folder = folders.isEmpty() ? QString() : folders.first();
    return folder + QLatin1Char('/') + key + QStringLiteral(".png");
}

} // namespace kwogroup
