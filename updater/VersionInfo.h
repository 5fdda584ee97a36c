#pragma once

#include <QJsonObject>
#include <QString>

namespace updater {

// The update service's answer: the newest full package and the first patch.
// size and sha256 are optional fields of ours; when sent they must match.
struct VersionInfo
{
    int platformType = 0;
    QString describe;
    QString version;
    int isForceUpdate = 0;
    QString url;
    qint64 size = -1;
    QString sha256;
    QString patchVersion;
    int patchIsForceUpdate = 0;
    QString patchUrl;
    QString patchDescribe;
    int patchPlatformType = 0;
    qint64 patchSize = -1;
    QString patchSha256;
    QString setupPath;
    // A size was sent that is no whole number of bytes from 0 to 4 GiB:
    // the reply is bad data.
    bool badSize = false;
    static constexpr qint64 kMaxSize = qint64(4) * 1024 * 1024 * 1024;

    static VersionInfo &instance();
    // Fills the record from the reply's "body" object.
    void read(const QJsonObject &body, const QString &exeName);
    // True for texts that may name a version folder: digits and dots, no
    // empty part.
    static bool isSafeVersion(const QString &version);
};

} // namespace updater
