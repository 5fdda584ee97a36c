/*
 * Builds the special-course widgets and members for the tests and reads back what they show or
 * send. The makers choose the concrete class by skin and return it through the common base type,
 * so one test body can run against both skins. The two readers turn a style sheet and a captured
 * log into plain strings that a test can compare.
 */
#include "SpecialCourseTestSupport.h"

#include "group/NormalSpecialCourseCameraWidget.h"
#include "group/NormalSpecialCourseTeammateWidget.h"
#include "group/NormalSpecialCourseWidget.h"
#include "group/SpecialCourseCameraWidget.h"
#include "group/SpecialCourseTeammateWidget.h"
#include "group/SpecialCourseWidget.h"
#include "lesson/VideoUser.h"

#include <LogCapture.h>

#include <QRegularExpression>
#include <QWidget>

namespace specialtest {

void PrintTo(Skin skin, std::ostream *os)
{
    *os << (skin == Skin::Normal ? "normal" : "cartoon");
}

std::unique_ptr<SpecialCoursePanel> makePanel(Skin skin)
{
    if (skin == Skin::Normal)
        return std::make_unique<NormalSpecialCourseWidget>();
    return std::make_unique<SpecialCourseWidget>();
}

std::unique_ptr<SpecialCourseCameraTile> makeCameraTile(Skin skin)
{
    if (skin == Skin::Normal)
        return std::make_unique<NormalSpecialCourseCameraWidget>();
    return std::make_unique<SpecialCourseCameraWidget>();
}

std::unique_ptr<SpecialCourseTeammateTile> makeTeammateTile(Skin skin)
{
    if (skin == Skin::Normal)
        return std::make_unique<NormalSpecialCourseTeammateWidget>();
    return std::make_unique<SpecialCourseTeammateWidget>();
}

std::unique_ptr<VideoUser> makeMember(const Member &m)
{
    QJsonObject info{{"studentName", m.name}, {"qvzStudentId", m.id}};
    // Without an avatar the key is left out altogether, not stored as an empty string.
    if (!m.path.isEmpty())
        info.insert("path", m.path);
    auto user = std::make_unique<VideoUser>(QJsonObject{{"id", "tav_s_" + m.id},
                                                        {"type", "student"},
                                                        {"isLocal", m.local},
                                                        {"isOnline", m.online},
                                                        {"enableAudio", m.enableAudio},
                                                        {"enableVideo", m.enableVideo},
                                                        {"isSpecialCourseStudent", true},
                                                        {"info", info}});
    user->setSdkId("sdk_" + m.id);
    return user;
}

// A style sheet that names specialCourse/closeCamera.png gives "closeCamera". If it names several
// such pictures, the first one counts.
QString pictureOf(const QWidget *widget)
{
    static const QRegularExpression picture(QStringLiteral("specialCourse/(\\w+)\\.png"));
    const QRegularExpressionMatch match = picture.match(widget->styleSheet());
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList muteCalls(const testsupport::LogCapture &log)
{
    QStringList calls;
    // Cutting at the first "Mute" drops the log prefix and the class name, so
    // "CSDKManager::MuteLocalAudioStream true false" becomes "MuteLocalAudioStream true false".
    for (const QString &line : log.linesWith(QStringLiteral("CSDKManager::Mute")))
        calls << line.mid(line.indexOf(QStringLiteral("Mute"))).trimmed();
    return calls;
}

} // namespace specialtest
