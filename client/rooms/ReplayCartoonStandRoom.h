#pragma once

#include "rooms/ReplayStandLayout.h"

// The cartoon replay's 16:9 layout: the courseware view in a frame with
// rounded corners, the replayed chat floating at its lower right.
class ReplayCartoonStandRoom : public ReplayStandLayout
{
    Q_OBJECT
public:
    explicit ReplayCartoonStandRoom(QWidget *parent = nullptr);

    QWidget *frame() const { return m_frame; }
    QWidget *videoHost() const { return m_videoHost; }
    QWidget *coursewareHost() const { return m_viewHost; }

protected:
    QRect viewArea() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_frame = nullptr;
    QWidget *m_videoHost = nullptr;
};
