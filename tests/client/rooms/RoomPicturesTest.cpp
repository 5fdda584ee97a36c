// The status pictures that the live layouts name are there, compiled in or
// under imageDir.
#include "rooms/RoomsResources.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(RoomPictures, EveryStatusPictureLoads)
{
    kworooms::ensureRoomPictures();
    for (const char *path :
         {":/images/normal_camera_notstart.png", ":/images/normal_live_notstart.png", ":/images/normal_camera_off.png",
          ":/images/normal_live_over.png", "imageDir:/common/livingAlready.png", "imageDir:/common/livingNetError.png"})
        EXPECT_FALSE(QImage(QString::fromLatin1(path)).isNull()) << path;
}
