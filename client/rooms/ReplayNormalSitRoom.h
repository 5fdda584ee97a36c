#pragma once

#include "rooms/ReplaySitLayout.h"

// The normal replay's 4:3 layout: the courseware view on the left; on the
// right the camera view over the replayed chat (or the special-course panel).
class ReplayNormalSitRoom : public ReplaySitLayout
{
    Q_OBJECT
public:
    explicit ReplayNormalSitRoom(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
};
