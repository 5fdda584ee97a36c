/*
 * Copies the service's JSON reply into one shared record, with defaults for missing numbers and
 * texts and a strict check for sizes. read fills the full package first, then the first patch; a
 * size it cannot accept sets badSize, which the caller has to look at, since read returns nothing.
 */
#include "updater/VersionInfo.h"

#include "common/WholeNumber.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace updater {

namespace {

int number(const QJsonObject &o, const char *key)
{
    // A missing key, a text such as "1" or a fraction such as 1.5 all give 0.
    return o.value(QLatin1String(key)).toInt(0);
}

// -1 when the key is absent; a value that is no whole number in
// [0, kMaxSize] marks the reply bad.
qint64 size(const QJsonObject &o, const char *key, bool &bad)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Only an absent key counts as not sent; a JSON null is a value and ends up bad.
    if (v.isUndefined())
        return -1;
    // A number only (no text), within the range before it is converted.
    const std::optional<qint64> n = v.isDouble() ? kwo::WholeNumber::of(v, 0, VersionInfo::kMaxSize)
                                                 : std::optional<qint64>();
    if (!n) {
        bad = true;
        return -1;
    }
    return *n;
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
    badSize = false;
    // The qualifier is needed: inside this method plain size means the member.
    size = updater::size(body, "size", badSize);
    sha256 = text(body, "sha256").toLower();
    const QJsonArray patchs = body.value(QLatin1String("patchs")).toArray();
    if (!patchs.isEmpty()) {
        const QJsonObject patch = patchs.first().toObject();
        patchVersion = text(patch, "version");
        patchIsForceUpdate = number(patch, "isForceUpdate");
        patchUrl = text(patch, "url");
        patchDescribe = text(patch, "describe");
        patchPlatformType = number(patch, "platformType");
        patchSize = updater::size(patch, "size", badSize);
        patchSha256 = text(patch, "sha256").toLower();
    }
    setupPath = QStringLiteral("./temp/") + exeName;
}

bool VersionInfo::isSafeVersion(const QString &version)
{
    // "1.2.10" matches; "", "1..2" and ".." do not.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*$"));
    return pattern.match(version).hasMatch();
}

} // namespace updater
