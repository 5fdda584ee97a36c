/*
 * Both entry points go through openLibrary, which prefers a copy in the given folder and otherwise
 * leaves the search to dlopen. open stops there, while load goes on to fetch the plug-in's root
 * object and keeps its interface for later calls.
 */
#include "mainwindow/KWOCefLoader.h"

#include <kwocef/IKWOCefManager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <dlfcn.h>

namespace {
using PluginInstance = QObject *(*)();

// This call sits in the program itself, so a bare name is looked up along
// the program's run path.
void *openLibrary(const QString &folder, QString *error)
{
    const QString inFolder = QDir(folder).filePath(QString::fromLatin1(KWOCefLoader::kLibraryName));
    if (!folder.isEmpty() && QFileInfo::exists(inFolder)) {
        // A copy that exists but does not open ends the attempt with its own error; the run path
        // is not tried after it.
        if (void *handle = ::dlopen(QFile::encodeName(inFolder).constData(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        *error = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    if (void *handle = ::dlopen(KWOCefLoader::kLibraryName, RTLD_NOW | RTLD_LOCAL))
        return handle;
    *error = QString::fromLocal8Bit(::dlerror());
    return nullptr;
}
} // namespace

bool KWOCefLoader::open(const QString &folder, QString *error)
{
    return openLibrary(folder, error) != nullptr;
}

IKWOCefManager *KWOCefLoader::load(const QString &folder, QString *error)
{
    // Set only on success, so a failed load is tried again by the next call. No lock guards it:
    // load belongs to one thread.
    static IKWOCefManager *manager = nullptr;
    if (manager)
        return manager;
    QString why;
    void *handle = openLibrary(folder, &why);
    if (!handle) {
        *error = why;
        return nullptr;
    }
    auto instance = reinterpret_cast<PluginInstance>(::dlsym(handle, "qt_plugin_instance"));
    if (!instance) {
        ::dlclose(handle);
        *error = QStringLiteral("%1 is no Qt plug-in").arg(QString::fromLatin1(kLibraryName));
        return nullptr;
    }
    QObject *object = instance();
    manager = qobject_cast<IKWOCefManager *>(object);
    if (!manager)
        *error = QStringLiteral("%1 holds no browser plug-in").arg(QString::fromLatin1(kLibraryName));
    return manager;
}
