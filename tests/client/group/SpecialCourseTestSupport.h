#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <ostream>

class QWidget;
class SpecialCourseCameraTile;
class SpecialCourseTeammateTile;
class SpecialCoursePanel;
class VideoUser;

namespace testsupport {
class LogCapture;
}

// Shared ground of the special-course tests: both skins, members as the
// lesson controller makes them, and what the tiles show.
namespace specialtest {

enum class Skin { Normal, Cartoon };
// Names the skin in test names.
void PrintTo(Skin skin, std::ostream *os);

std::unique_ptr<SpecialCoursePanel> makePanel(Skin skin);
std::unique_ptr<SpecialCourseCameraTile> makeCameraTile(Skin skin);
std::unique_ptr<SpecialCourseTeammateTile> makeTeammateTile(Skin skin);

// A special-course student as the controller hands it on: local or remote,
// online, with its avatar URL ("path") and name in its information.
struct Member
{
    QString id;
    QString name;
    QString path;
    bool local = false;
    bool online = true;
    bool enableAudio = false;
    bool enableVideo = true;
};
std::unique_ptr<VideoUser> makeMember(const Member &member);

// The name of the picture a button or label shows through its style sheet
// ("closeCamera", ...); empty when none.
QString pictureOf(const QWidget *widget);
// The mute calls that reached the SDK bridge, as "Name arg arg".
QStringList muteCalls(const testsupport::LogCapture &log);

} // namespace specialtest
