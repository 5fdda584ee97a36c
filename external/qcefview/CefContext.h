#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QWebEngineProfile;
class QWebEngineDownloadItem;

namespace qcefview {

class QCefViewPrivate;

// What every view shares: the browser profile made from QCefSetting, the
// log file, and the table of mapped folders served under "kwo-local://".
class CefContext : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kLocalScheme = "kwo-local";
    static constexpr const char *kRequestScheme = "qcef";

    static CefContext &instance();

    // The shared profile, made at the first call; null without an
    // application object.
    QWebEngineProfile *profile();
    bool hasProfile() const { return m_profile != nullptr; }
    void applyUserAgent();
    void applyCachePath();

    // Writes a line to the debug log and, when a log path is set, to that
    // file; secret values are masked.
    static void log(const QString &line);

    // Views alive; their pages are ended before the profile when the
    // application object goes.
    void addView(QCefViewPrivate *view);
    void removeView(QCefViewPrivate *view);

    // Mapped folders: a new host name for "kwo-local://<host>/" per folder.
    QString addFolder(const QString &canonicalFolder, QCefViewPrivate *owner);
    void removeFolder(const QString &host);
    // The folder and its owner for a host; empty folder when unknown.
    QString folderOf(const QString &host, QPointer<QCefViewPrivate> *owner) const;

private:
    CefContext() = default;
    static void releaseProfile();
    void onDownloadRequested(QWebEngineDownloadItem *item);

    struct Folder
    {
        QString path;
        QPointer<QCefViewPrivate> owner;
    };

    QWebEngineProfile *m_profile = nullptr;
    QSet<QCefViewPrivate *> m_views;
    mutable QMutex m_foldersMutex;
    QHash<QString, Folder> m_folders;
    quint64 m_nextFolder = 1;
};

} // namespace qcefview
