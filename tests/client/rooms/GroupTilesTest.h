#pragma once

// The group strip's tiles against the local school server of the cards'
// fixture: members as the room hands them over, a tile pressed as the
// student does, and strips as the stand layout holds them.

#include "rooms/AGroupItemWidget.h"
#include "rooms/AGroupListWidget.h"
#include "lesson/VideoUser.h"

#include <CardsTestSupport.h>

#include <QJsonObject>
#include <QTest>
#include <QWidget>

#include <memory>

namespace grouptilestest {

struct Member
{
    QString id = QStringLiteral("tav_s_8");
    QString name = QStringLiteral("小舟");
    bool local = false;
    bool online = true;
    bool video = true;
    bool audio = false;
    int combo = 0;
};

inline std::unique_ptr<VideoUser> makeMember(const Member &m)
{
    auto user = std::make_unique<VideoUser>(
        QJsonObject{{"id", m.id},
                    {"type", "student"},
                    {"isLocal", m.local},
                    {"isOnline", m.online},
                    {"enableVideo", m.video},
                    {"enableAudio", m.audio},
                    {"combo", m.combo},
                    {"info", QJsonObject{{"qvzStudentId", m.id.mid(6).toInt()}, {"studentName", m.name}}}});
    user->setSdkId(m.id);
    user->setHasVideoStream(true);
    return user;
}

// Shows the tile's mask the way the student does, by pressing the tile.
inline void pressTile(AGroupItemWidget &tile)
{
    QTest::mousePress(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
}

class GroupTilesTest : public cardstest::CardTest
{
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        qApp->setProperty("roomType", 1);
    }
    void TearDown() override
    {
        qApp->setProperty("roomType", QVariant());
        CardTest::TearDown();
    }

    // A tile in a list in a layout, as the stand layout holds them.
    struct Strip
    {
        explicit Strip(QWidget *room)
            : layout(room)
            , list(&layout)
        {
            layout.resize(1000, 700);
            layout.show();
            for (AGroupItemWidget *tile : list.tiles())
                tile->setHttpOperator(server().httpOperator());
        }
        AGroupItemWidget &tile(int i) { return *list.tiles().at(i); }
        QWidget layout;
        AGroupListWidget list;
    };

    // A strip with two teammates: "小舟" (8) on tile 1, "小禾" (9) on tile 2.
    struct TwoTeammates : Strip
    {
        explicit TwoTeammates(QWidget *room)
            : Strip(room)
            , first(makeMember(Member()))
            , second(makeMember(secondMember()))
        {
            list.addVideoUser(first.get());
            list.addVideoUser(second.get());
        }
        static Member secondMember()
        {
            Member other;
            other.id = QStringLiteral("tav_s_9");
            other.name = QStringLiteral("小禾");
            return other;
        }
        std::unique_ptr<VideoUser> first;
        std::unique_ptr<VideoUser> second;
    };
};

} // namespace grouptilestest
