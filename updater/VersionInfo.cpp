#include "VersionInfo.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace updater {

namespace {

int number(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toInt(0);
}

qint64 size(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() && v.toDouble() >= 0 ? qint64(v.toDouble()) : -1;
}

QString text(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

} // namespace

VersionInfo &VersionInfo::instance()
{
    static VersionInfo info;
    return info;
}

void VersionInfo::read(const QJsonObject &body, const QString &exeName)
{
    platformType = number(body, "platformType");
    describe = text(body, "describe");
    version = text(body, "version");
    isForceUpdate = number(body, "isForceUpdate");
    url = text(body, "url");
    size = updater::size(body, "size");
    sha256 = text(body, "sha256").toLower();
    const QJsonArray patchs = body.value(QLatin1String("patchs")).toArray();
    if (!patchs.isEmpty()) {
        const QJsonObject patch = patchs.first().toObject();
        patchVersion = text(patch, "version");
        patchIsForceUpdate = number(patch, "isForceUpdate");
        patchUrl = text(patch, "url");
        patchDescribe = text(patch, "describe");
        patchPlatformType = number(patch, "platformType");
        patchSize = updater::size(patch, "size");
        patchSha256 = text(patch, "sha256").toLower();
    }
    setupPath = QStringLiteral("./temp/") + exeName;
}

bool VersionInfo::isSafeVersion(const QString &version)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return pattern.match(version).hasMatch();
}

} // namespace updater
