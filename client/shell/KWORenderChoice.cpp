/*
 * Turns a stored number, or the OpenGL version when none is stored, into the Qt attribute to set.
 * read and write work on one ini file; decide touches no file, so its caller has to write the
 * choice when store is true.
 */
#include "shell/KWORenderChoice.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace {
const char *const kGroupKey = "OpenglConfig/openglRender";
const char *const kFileName = "kwoStudentConfig.ini";
} // namespace

KWORenderChoice::KWORenderChoice(const QString &folder)
    : m_folder(folder)
{
}

QString KWORenderChoice::defaultFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/kwoStudentConfig");
}

QString KWORenderChoice::filePath() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(kFileName);
}

int KWORenderChoice::read() const
{
    QDir().mkpath(m_folder);
    const QString path = filePath();
    // If the file cannot be made, the lookup below finds no key and the result is -1.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite | QIODevice::Text))
            file.close();
    }
    // The prefix maps to the file itself, not its folder, and replaces whatever list it had.
    QDir::setSearchPaths(QStringLiteral("configDir"), QStringList{path});

    const QString registered = QDir::searchPaths(QStringLiteral("configDir")).value(0);
    QSettings settings(registered, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    bool ok = false;
    const int value = settings.value(QLatin1String(kGroupKey), kNothingStored).toInt(&ok);
    // Text that is no integer counts as nothing stored.
    return ok ? value : kNothingStored;
}

void KWORenderChoice::write(int choice) const
{
    QDir().mkpath(m_folder);
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue(QLatin1String(kGroupKey), choice);
    settings.sync();
}

int KWORenderChoice::majorVersion(const QString &versionText)
{
    const QByteArray latin = versionText.toLatin1();
    int major = 0;
    int minor = 0;
    int patch = 0;
    // One number is enough: "4.6 x" gives 4, while text that does not start with a number gives
    // -1.
    if (std::sscanf(latin.constData(), "%d.%d.%d", &major, &minor, &patch) < 1)
        return -1;
    return major;
}

KWORenderChoice::Decision KWORenderChoice::decide(int stored, const QString &versionText)
{
    Decision d;
    int choice = stored;
    if (choice == kNothingStored) {
        d.store = true;
        // Reached only when nothing is stored: "1.4.0" gives 0 and "3.3.0" gives 2. Unreadable
        // text counts as too low because -1 < 2, while an empty text, with no version known, gives
        // 2.
        if (!versionText.isEmpty() && majorVersion(versionText) < 2) {
            d.versionTooLow = true;
            choice = 0;
        } else {
            choice = 2;
        }
    }
    d.choice = choice;
    switch (choice) {
    case 0:
    case 1:
        d.setsAttribute = true;
        d.attribute = Qt::AA_UseSoftwareOpenGL;
        d.softwareOpenGL = true;
        break;
    case 2:
        d.setsAttribute = true;
#ifdef Q_OS_WIN
        d.attribute = Qt::AA_UseOpenGLES;
        d.openGLES = true;
#else
        // The performance mode: on Linux the system's desktop OpenGL is the
        // fast path (OpenGL ES through ANGLE exists on Windows only).
        d.attribute = Qt::AA_UseDesktopOpenGL;
#endif
        break;
    case 3:
        d.setsAttribute = true;
        d.attribute = Qt::AA_UseDesktopOpenGL;
        break;
    // Another number, say 7, leaves setsAttribute false, so d.attribute is then only its initial
    // value.
    default:
        break;
    }
    return d;
}
