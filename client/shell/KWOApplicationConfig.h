#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

// Prepares the client process in two steps around the creation of the
// application object: initBeforeApplication fixes the UI scale factor and
// the OpenGL rendering mode (Qt takes both only before the application
// object exists); init creates the client's folders and search-path
// prefixes, writes the machine description and version.ini into
// application properties, registers the signalling codes with the SDK
// bridge and applies the global font and style sheets.
class KWOApplicationConfig : public QObject
{
    Q_OBJECT
public:
    explicit KWOApplicationConfig(QObject *parent = nullptr);

    void initBeforeApplication(int &argc, char **argv);
    void init();
    QString loginImageName() const;

    // Folders the steps work on. By default the program folder is the
    // folder of the executable, the render choice folder the per-user one
    // and the user configuration folder Qt's application configuration
    // location; tests point them at their own temporary folders.
    void setProgramDir(const QString &dir);
    QString programDir() const;
    void setRenderConfigDir(const QString &dir);
    void setUserConfigDir(const QString &dir);
    QString userConfigDir() const;

    // The classroom signalling codes the client receives, in registration order.
    static QList<int> signalTypes();
    // QT_SCALE_FACTOR text of a scale factor ("1", "2", "1.5").
    static QString scaleFactorText(double scale);
    // Removes the preloaded-package folders of days before now's day. A
    // link among them is removed itself, never what it leads to; a
    // preloadDir that is itself a link is left alone.
    static void removeStalePreloads(const QString &preloadDir, const QDateTime &now);
    // The environment folder below a program folder: "./Environment/", or
    // "../../Environment/" when that is missing.
    static QString environmentDir(const QString &programDir);

private:
    void checkOpenGL(int &argc, char **argv);
    // Where the OpenGL probe's answer is kept: the user's data folder, or
    // the render choice folder a test gives.
    QString probeFile() const;
    int readOpenglRender();
    void initDirs();
    void initDeviceInfo();
    bool readVersionConfig();
    void registerSignalTypes();
    void applyFontAndStyle();

    bool m_isSoftWareOpengl = false;
    bool m_isOpenglES = false;
    double m_dScal = 1.0;
    int m_openglRender = 2;
    QString m_gpuInfo;
    QString m_openglVersion;
    QString m_loginImageName;

    QString m_programDir;
    QString m_renderConfigDir;
    QString m_userConfigDir;
};
