#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWidget>

class LessonWidget;

namespace coursetest {

// A JSON object read from the fixtures folder beside the tests.
QJsonObject fixture(const QString &name);

// Grabs the widget, saves it under the screenshot folder and returns it.
QImage saveScreenshot(QWidget *widget, const QString &name);
// True when the picture is not empty and not a single colour.
bool hasContent(const QImage &image);

// Writes a file of the given size (creating folders); its path.
QString writeFile(const QString &path, int size);

// The text of the program-wide toast.
QString toastText();

// Catches the URLs the code opens with the desktop services (for http,
// https and file), so that no browser or file manager is started.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// The main window's routing of the resource operator's notices: those of
// tasks with an "id" go to the course page.
class NoticeRelay : public QObject
{
    Q_OBJECT
public:
    LessonWidget *page = nullptr;

public slots:
    void finished(bool succeed, const QJsonObject &info);
    void progress(const QJsonObject &info, int progress, const QString &fileType);
    void paused(const QJsonObject &info);
    void waiting(const QJsonObject &info);
};

} // namespace coursetest
