#pragma once

#include "qcefview/qcefview_global.h"

#include <QString>

// Process-wide settings of the browser views. Paths and the user agent are
// read when the shared browser profile is made (at the first view or the
// first cookie); the user agent and the cache path also reach a profile that
// already exists.
//
// The engine brings its own helper program, resources and locales, so the
// sub-process, resource and locales paths are kept for callers to read back
// and are not handed to the engine.
class QCEFVIEW_EXPORT QCefSetting
{
public:
    static void setBrowserSubProcessPath(const QString &path);
    static QString browserSubProcessPath();

    static void setResourceDirectoryPath(const QString &path);
    static QString resourceDirectoryPath();

    static void setLocalesDirectoryPath(const QString &path);
    static QString localesDirectoryPath();

    // Full user agent of every page. Before a call it is the engine's own.
    static void setUserAgent(const QString &agent);
    static QString userAgent();

    // Disk cache folder. Without a user data path it also holds cookies and
    // local storage; with neither, nothing is kept on disk.
    static void setCachePath(const QString &path);
    static QString cachePath();

    // Folder of cookies, local storage and the like.
    static void setUserDataPath(const QString &path);
    static QString userDataPath();

    // File to which the views append their log lines (page console
    // messages, failed loads, refused navigations). Empty: no file.
    static void setLogPath(const QString &path);
    static QString logPath();

    // Sets a cookie for url (http or https). Returns false, with a log
    // line, when the name is empty or url is not an http(s) URL with a host.
    static bool setCookie(const QString &name, const QString &value, const QString &url);
};
