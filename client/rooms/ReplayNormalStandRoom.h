#pragma once

#include "rooms/ReplayStandLayout.h"

// The normal replay's 16:9 layout: the courseware view over the video host
// and the replayed chat floating at its lower right.
class ReplayNormalStandRoom : public ReplayStandLayout
{
    Q_OBJECT
public:
    explicit ReplayNormalStandRoom(QWidget *parent = nullptr);

    QWidget *videoHost() const { return m_viewHost; }

protected:
    QRect viewArea() const override;
    void resizeEvent(QResizeEvent *event) override;
};
