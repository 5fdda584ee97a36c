#pragma once

#include <QString>
#include <Qt>

// The OpenGL rendering mode chosen for the client: stored in
// "kwoStudentConfig.ini" (group "OpenglConfig", key "openglRender") and
// decided once from the OpenGL version when nothing is stored yet.
//
// Values: 0 and 1 software OpenGL (0 is what a too old OpenGL gets, 1 is
// the compatibility mode of the render switch), 2 the performance mode,
// 3 desktop OpenGL, -1 nothing stored, anything else Qt's own default.
class KWORenderChoice
{
public:
    static constexpr int kNothingStored = -1;

    struct Decision
    {
        int choice = kNothingStored;
        bool setsAttribute = false;
        Qt::ApplicationAttribute attribute = Qt::AA_UseDesktopOpenGL;
        bool softwareOpenGL = false;
        bool openGLES = false;
        bool store = false;         // the choice was decided now and is to be kept
        bool versionTooLow = false; // decided for software rendering by the version
    };

    // folder holds kwoStudentConfig.ini; it is created when missing.
    explicit KWORenderChoice(const QString &folder);

    // Per-user folder of the render choice file: the user's cache folder +
    // "/kwoStudentConfig" (a shared temporary folder could be taken by
    // another user first).
    static QString defaultFolder();

    QString filePath() const;
    // Creates folder and file when missing, registers the file under the
    // search-path prefix "configDir" and returns the stored choice, -1 when
    // none (or unreadable).
    int read() const;
    void write(int choice) const;

    // What a stored value (or -1 with the version text) selects.
    static Decision decide(int stored, const QString &versionText);
    // The major version read with "%d.%d.%d"; -1 when no number can be read.
    static int majorVersion(const QString &versionText);

private:
    QString m_folder;
};
