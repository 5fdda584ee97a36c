#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QVariant>

#include <memory>
#include <ostream>

class KWOOpenGLWidget;
class VideoUser;

// Shared ground of the room layout tests.
namespace roomstest {

// A lesson as the windows hand it to the views.
QJsonObject lesson(int roomType, int courseType = 0);
// Gives the tile one 64 x 48 grey frame.
void feedFrame(KWOOpenGLWidget *video);
// A chat message of another member, as the bridge or a replay delivers it;
// the sender's role (11 lecturer, 12 member, 13 tutor), id and name.
QVariant chatMessage(const QString &text, int role = 12, const QString &userId = QStringLiteral("2002"),
                     const QString &userName = QStringLiteral("小红"));
// A room member of that type ("teacher", "teacher_screen", "student").
std::unique_ptr<VideoUser> member(const char *type, bool specialCourse = false);

} // namespace roomstest

// Rectangles in failure messages as "x,y wxh".
void PrintTo(const QRect &r, std::ostream *os);
