/*
 * Builds the input for the player tests: short videos, lesson parameters and timed points. Point
 * offsets count from kStart, the lesson's start_time.
 */
#include "PendraTestSupport.h"

#include <QMediaPlayer>

#include "MjpegAviWriter.h"
#include "QtTestHelpers.h"

namespace pendratest {

bool mediaAvailable()
{
    QMediaPlayer probe;
    return probe.availability() == QMultimedia::Available;
}

QString writeVideo(const testsupport::TempDir &dir, const char *name, int seconds)
{
    const QString path = testsupport::qstr(dir.file(name));
    // Two small frames a second keep long videos quick to write and decode.
    return testsupport::writeMjpegAvi(path, {seconds, 2, 64, 48}) ? path : QString();
}

PendraParam lesson(int type, const QString &cw_url, const QString &cam_url)
{
    PendraParam p;
    p.type = type;
    p.live_type = 1;
    p.cw_url = cw_url;
    p.cam_url = cam_url;
    p.start_time = kStart;
    p.end_time = kStart + 3600000;
    // Starts 100 s after start_time, so the two clocks cannot be confused; both span one hour.
    p.lessonStartTime = 1700000100000;
    p.lessonEndTime = 1700003700000;
    p.course_id = QStringLiteral("c-31");
    p.diy_lesson_id = QStringLiteral("l-77");
    p.user_id = QStringLiteral("u-5");
    p.qvz_student_id = QStringLiteral("s-9");
    return p;
}

PendraPoint votePoint(qint64 offsetMs, int innerCode, int outerCode)
{
    // The body is JSON held as a string inside JSON, hence the escaped quotes. Each arg call fills
    // the lowest marker left, so outerCode lands before the bar and innerCode in the body.
    return {kStart + offsetMs,
            QStringLiteral(R"(%1|{"body":"{\"code\":%2,\"data\":{}}"})").arg(outerCode).arg(innerCode)};
}

PendraPoint chatPoint(qint64 offsetMs, const QString &text)
{
    return {kStart + offsetMs, QStringLiteral(R"(2020201|{"body":"{\"text\":\"%1\"}"})").arg(text)};
}

} // namespace pendratest
