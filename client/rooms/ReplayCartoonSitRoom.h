#pragma once

#include "rooms/ReplaySitLayout.h"

// The cartoon replay's 4:3 layout: the courseware view in a rounded frame on
// the left; on the right the camera view over the chat card (or the
// special-course panel).
class ReplayCartoonSitRoom : public ReplaySitLayout
{
    Q_OBJECT
public:
    explicit ReplayCartoonSitRoom(QWidget *parent = nullptr);

    QWidget *teacherHost() const { return m_teacherHost; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_teacherHost = nullptr;
    QWidget *m_coursewareArea = nullptr;
};
