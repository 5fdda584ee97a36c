/*
 * Serves files of mapped folders to the browser engine: the host selects the folder in CefContext,
 * the path is resolved by fileInsideFolder, and the outcome goes to the view that owns the folder,
 * if it still exists.
 */
#include "qcefview/CefLocalSchemeHandler.h"

#include "qcefview/CefContext.h"
#include "qcefview/CefFolderProviders.h"
#include "qcefview/QCefViewPrivate.h"

#include <QFile>
#include <QMimeDatabase>
#include <QPointer>
#include <QWebEngineUrlRequestJob>

namespace qcefview {

namespace {
constexpr int kResourceSuccess = 1;
constexpr int kResourceFailed = 4;
} // namespace

void CefLocalSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    QPointer<QCefViewPrivate> owner;
    const QString folder = CefContext::instance().folderOf(url.host(), &owner);
    QString relative = url.path(QUrl::FullyDecoded);
    if (relative.startsWith(QLatin1Char('/')))
        relative = relative.mid(1);
    const QString path = fileInsideFolder(folder, relative);

    // The job is the file's parent: the engine reads the device after this method returns, and the
    // file is freed with the job, also when opening failed.
    auto *file = path.isEmpty() ? nullptr : new QFile(path, job);
    if (!file || !file->open(QIODevice::ReadOnly)) {
        CefContext::log(QStringLiteral("not served: %1").arg(url.toString()));
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        if (owner)
            owner->resourceLoadComplete(kResourceFailed, url.toString(), 0);
        return;
    }
    const QByteArray mime = QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
    const qint64 size = file->size();
    job->reply(mime, file);
    if (owner)
        owner->resourceLoadComplete(kResourceSuccess, url.toString(), size);
}

} // namespace qcefview
