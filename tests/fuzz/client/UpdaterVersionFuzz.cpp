// The update service's answer to the version check, as the updater takes
// it: the body of a finished reply goes through the reply's watchdog to the
// version-check parser, which fills the program-wide version record; the
// versions it names are then checked as the update flow checks them before
// one names a folder.
#include "BufferReply.h"
#include "FuzzApp.h"

#include <updater/HttpAPI.h>
#include <updater/HttpAPIReply.h>
#include <updater/VersionInfo.h>

#include <QPointer>
#include <QUrl>

#include <cstddef>
#include <cstdint>

using updater::HttpAPI;
using updater::HttpAPIReply;
using updater::VersionInfo;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzApp::withoutLeakChecksPerInput(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzApp::ensure();
    VersionInfo::instance() = VersionInfo();
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));
    auto *watch = new HttpAPIReply;
    QPointer<HttpAPIReply> guard(watch);
    QObject::connect(watch, &HttpAPIReply::finished, HttpAPI::instance(), &HttpAPI::onAPICheckVersion);
    auto *reply = new BufferReply(
        QUrl(QStringLiteral("https://127.0.0.1:9/brindlewood/version/public/checkVersion.do")), body);
    watch->setReply(reply);
    emit reply->finished();
    FuzzApp::drain();
    delete guard.data(); // still there when the parser did not release it
    const VersionInfo &info = VersionInfo::instance();
    (void)VersionInfo::isSafeVersion(info.version);
    (void)VersionInfo::isSafeVersion(info.patchVersion);
    return 0;
}
