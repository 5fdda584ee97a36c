// The classroom window's sit layout with a real live lesson controller: the
// screen stream it waits for, the player's states, and the chat column beside
// the courseware at every window size.
#include "LivingRoomTest.h"

using namespace livingroomtest;

namespace {

TEST_F(LivingRoomTest, SitLayoutWaitsForTheScreenStreamAndPlayerStatesMapToLiveStates)
{
    ASSERT_NO_FATAL_FAILURE(openSitLesson());
    window->setFirstFrameWaitMs(60000);
    // The camera state does not start the wait in the sit layout, the
    // screen state does, and only the screen's first frame ends it.
    window->slotRemoteVideoStateChanged("tav_t_501", 0);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
    window->slotRemoteVideoStateChanged("tav_t_501", 4);
    EXPECT_TRUE(window->firstFrameTimer()->isActive());
    window->slotFirstRemoteVideoFrame(0, "tav_t_501", 1);
    EXPECT_TRUE(window->firstFrameTimer()->isActive());
    window->slotFirstRemoteVideoFrame(0, "tav_t_501", 2);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());
    EXPECT_EQ(layout()->liveStatus(), 2);
    window->slotRemoteVideoStateChanged("tav_t_501", 4);
    window->slotRemoteVideoStateChanged("tav_t_501", 5);
    EXPECT_FALSE(window->firstFrameTimer()->isActive());

    const struct
    {
        int player;
        int live;
    } states[] = {{1, 0}, {2, 2}, {3, 3}, {0, 0}, {7, 0}};
    for (const auto &c : states) {
        window->slotOnPendraStatusChanged(c.player);
        EXPECT_EQ(layout()->liveStatus(), c.live) << c.player;
    }
}

TEST_F(LivingRoomTest, SitLayoutKeepsTheChatColumnBesideTheCoursewareDownToTheSmallestWindow)
{
    ASSERT_NO_FATAL_FAILURE(openSitLesson());
    const QString artefacts = screenshotFolder();
    for (const QSize size : {QSize(1434, 810), QSize(1024, 718)}) {
        const QString name = QStringLiteral("livingRoomSit-%1x%2").arg(size.width()).arg(size.height());
        SCOPED_TRACE(name.toStdString());
        const auto [courseware, teacher, chat, bar, all] = sitPartsAt(size);
        // Nothing lies over anything else, and everything lies inside the room.
        EXPECT_FALSE(courseware.intersects(chat)) << text(courseware) << " " << text(chat);
        EXPECT_FALSE(courseware.intersects(teacher)) << text(courseware) << " " << text(teacher);
        EXPECT_FALSE(teacher.intersects(chat)) << text(teacher) << " " << text(chat);
        for (const QRect &r : {courseware, teacher, chat})
            EXPECT_TRUE(all.contains(r)) << text(r);
        // The bar lies under the courseware's width along the room's lower
        // edge (over the band below a letter-boxed courseware).
        EXPECT_EQ(bar.bottom(), all.bottom()) << text(bar);
        EXPECT_EQ(bar.left(), courseware.left()) << text(bar);
        EXPECT_EQ(bar.width(), courseware.width()) << text(bar);
        // The courseware stays 4:3, the chat gets the room it needs, and
        // the teacher's tile is as wide as the column and 4:3.
        EXPECT_LE(qAbs(courseware.width() * 3 - courseware.height() * 4), 4) << text(courseware);
        EXPECT_GE(chat.width(), sitRoom()->chatList()->parentWidget()->minimumSizeHint().width()) << text(chat);
        EXPECT_GE(teacher.width(), chat.width()) << text(teacher);
        EXPECT_EQ(teacher.height(), teacher.width() * 3 / 4) << text(teacher);
        const QImage shot = window->grab().toImage();
        EXPECT_EQ(shot.size(), size);
        EXPECT_TRUE(shot.save(artefacts + "/" + name + ".png"));
    }
}

// The sit layout follows each change of the window's size at once: opened
// at the smallest size, grown and shrunk back, it stands at once (without
// waiting for a later event) with the courseware 4:3 and the teacher's tile
// as wide as the column beside it.
TEST_F(LivingRoomTest, SitLayoutFollowsEverySizeChangeAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(openSitLesson(QSize(1024, 718)));
    const QString artefacts = screenshotFolder();
    const QSize sizes[] = {QSize(1024, 718), QSize(1434, 810), QSize(1024, 718), QSize(1220, 718)};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const QSize size = sizes[i];
        SCOPED_TRACE(std::to_string(i) + ": " + std::to_string(size.width()));
        const SitParts parts = sitPartsAt(size);
        const QRect &courseware = parts.courseware;
        const QRect &teacher = parts.teacher;
        EXPECT_LE(qAbs(courseware.width() * 3 - courseware.height() * 4), 4) << text(courseware);
        EXPECT_EQ(teacher.width(), parts.chat.width()) << text(teacher) << " " << text(parts.chat);
        EXPECT_EQ(teacher.right(), parts.room.right()) << text(teacher);
        EXPECT_LE(courseware.right(), teacher.left()) << text(courseware) << " " << text(teacher);
        EXPECT_TRUE(window->grab().save(
            artefacts
            + QStringLiteral("/livingRoomSitFollows-%1-%2x%3.png").arg(i).arg(size.width()).arg(size.height())));
    }
}

} // namespace
