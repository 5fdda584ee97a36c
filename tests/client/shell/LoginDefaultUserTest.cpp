// The login window's default user, from the first picture of the login
// picture folder.
#include "shell/KWOLoginDefaultUser.h"

#include <TempDir.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <login/Login.h>

namespace {

TEST(LoginDefaultUserTest, NameIsThePictureNameWithoutItsPngEnding)
{
    // The ending is matched in either case and taken off once, so "a.png.png" keeps its first
    // ".png". Names without the ending come back whole, and "png" has no dot and so no ending.
    const struct
    {
        const char *file;
        const char *name;
    } cases[] = {{"13800138000.png", "13800138000"},
                 {"Photo.PNG", "Photo"},
                 {"a.png.png", "a.png"},
                 {"face.jpg", "face.jpg"},
                 {"png", "png"}};
    for (const auto &c : cases)
        EXPECT_EQ(KWOLoginDefaultUser::nameOf(c.file), QString::fromUtf8(c.name)) << c.file;
}

// Searches from the outside, through the line edits at any depth of the top-level widgets, so the
// test needs no access to Login's own fields. Hidden windows count too, which matters because the
// login window is never shown here.
bool anyLineEditShows(const QString &text)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        const QList<QLineEdit *> edits = w->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits) {
            if (edit->text() == text)
                return true;
        }
    }
    return false;
}

TEST(LoginDefaultUserTest, PictureAndNameReachTheLoginWindowOnlyWhenThePictureLoads)
{
    testsupport::TempDir tmp;
    const QString dir = QString::fromStdString(tmp.file("login"));
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    // Written before the real picture is saved: QImage::save makes no folders, so the login folder
    // has to exist by then.
    tmp.write("login/broken.png", "not a picture");
    ASSERT_TRUE(picture.save(dir + "/13912345678.png"));

    Login login;
    login.SetAppType(Login::Student);
    // An empty name, a file that is no picture and a missing file are each refused.
    EXPECT_FALSE(KWOLoginDefaultUser::apply(&login, dir, QString()));
    EXPECT_FALSE(KWOLoginDefaultUser::apply(&login, dir, "broken.png"));
    EXPECT_FALSE(KWOLoginDefaultUser::apply(&login, dir, "missing.png"));
    // Shows that the name isn't there beforehand, so that finding it after the next call is the
    // work of apply.
    EXPECT_FALSE(anyLineEditShows("13912345678"));
    EXPECT_TRUE(KWOLoginDefaultUser::apply(&login, dir, "13912345678.png"));
    EXPECT_TRUE(anyLineEditShows("13912345678"));
}

} // namespace
