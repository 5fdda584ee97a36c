#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>

namespace qcefview {

class QCefViewPrivate;

// The mapped folders of one view: which requests they answer and the
// "kwo-local://" address under which a matching file is served.
class CefFolderProviders
{
public:
    explicit CefFolderProviders(QCefViewPrivate *owner);
    ~CefFolderProviders();
    CefFolderProviders(const CefFolderProviders &) = delete;
    CefFolderProviders &operator=(const CefFolderProviders &) = delete;

    bool add(const QString &urlFilter, const QString &localPath, const QString &identifier);
    bool remove(const QString &identifier);
    void clear();

    // The served address for url, or an empty URL when no folder answers it
    // (the newest folder is asked first).
    QUrl map(const QUrl &url) const;
    // True when the local file lies in one of the folders.
    bool coversLocalFile(const QString &path) const;
    // True for a "kwo-local" address of a folder of this view.
    bool ownsLocalAddress(const QUrl &url) const;

private:
    struct Provider
    {
        QString identifier;
        QString filter;
        QString folder; // canonical
        QString host;   // of its "kwo-local://" address
    };

    static QString relativeFor(const Provider &provider, const QUrl &url);
    static QUrl addressOf(const Provider &provider, const QString &relative);

    QCefViewPrivate *m_owner;
    mutable QMutex m_mutex;
    QList<Provider> m_providers;
};

// Resolves relative below folder (canonical); empty when the result is no
// regular file inside the folder.
QString fileInsideFolder(const QString &folder, const QString &relative);

} // namespace qcefview
