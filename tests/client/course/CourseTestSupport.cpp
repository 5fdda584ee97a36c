#include "CourseTestSupport.h"

#include "widgets/AToastWidget.h"
#include "course/LessonWidget.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace coursetest {

QJsonObject fixture(const QString &name)
{
    QFile file(QString::fromUtf8(KWO_COURSE_FIXTURES) + QLatin1Char('/') + name);
    // A fixture that cannot be read gives an empty object, as does one whose top level is not an
    // object.
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QImage saveScreenshot(QWidget *widget, const QString &name)
{
    const QString folder = QString::fromUtf8(KWO_COURSE_SCREENSHOTS);
    QDir().mkpath(folder);
    // Widgets added to a shown parent appear with the next event round.
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    image.save(folder + QLatin1Char('/') + name, "PNG");
    return image;
}

bool hasContent(const QImage &image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    // Only every third pixel in both directions is compared with the corner, so a lone dot at (1,
    // 1) goes unseen.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

QString writeFile(const QString &path, int size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, 'k'));
    return path;
}

QString toastText()
{
    return AToastWidget::instance()->displayedText();
}

UrlCatcher::UrlCatcher()
{
    // The handler is called by its name through the meta-object, so open has to stay a slot with
    // this spelling.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    // Handlers hold for the whole process; removing them gives later tests the normal behaviour
    // back.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void NoticeRelay::finished(bool succeed, const QJsonObject &info)
{
    if (page && info.contains(QStringLiteral("id")))
        page->onDownloadFinished(succeed, info);
}

void NoticeRelay::progress(const QJsonObject &info, int value, const QString &fileType)
{
    if (page && info.contains(QStringLiteral("id")))
        page->onDownloadProgress(info, value, fileType);
}

void NoticeRelay::paused(const QJsonObject &info)
{
    if (page && info.contains(QStringLiteral("id")))
        page->onDownloadPaused(info);
}

void NoticeRelay::waiting(const QJsonObject &info)
{
    if (page && info.contains(QStringLiteral("id")))
        page->onDownloadWait(info);
}

} // namespace coursetest
