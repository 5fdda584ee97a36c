// The pop-ups of the cartoon rooms in a window of the usual size, of the
// smallest and of a full-HD screen: the group class's scoreboard, hands-up
// curtain, voice talk, final team result, speech invitation, and the
// evaluation, course recommendation and exit confirmation of every lesson,
// in the stand and the sit layout. Each is pictured, lies in the window (the
// scoreboard between the title bar and the courseware), each of its controls
// takes a click at its centre and each of its texts reads; over each, a
// click at the back button's place (the title comes up under the moving
// pointer) reaches the back button, whose confirmation then shows.
#include "CartoonPopUps.h"

namespace {

using namespace cartoonpopups;

TEST_F(CartoonPopUps, GroupClassInTheStandLayout)
{
    ASSERT_TRUE(
        setRoute("user/live/group/getSpeakResult",
                 QJsonObject{{"success", true}, {"data", QJsonObject{{"raiseHand", true}, {"qvzStudentId", "2"}}}}));
    ASSERT_TRUE(enterGroupClass());
    sweep(true, QStringLiteral("stand"));
}

TEST_F(CartoonPopUps, LessonInTheSitLayout)
{
    ASSERT_TRUE(enter(302));
    ASSERT_TRUE(window->cartoonRoom()->isSit());
    sweep(false, QStringLiteral("sit"));
}

} // namespace
