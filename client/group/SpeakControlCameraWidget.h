#pragma once

#include <QWidget>

class QLabel;

// The placeholder over the speaker's video tile: nothing while the camera
// is on, a translucent panel with the group picture while it is off, and
// "已离场" once the speaker has left the room.
class SpeakControlCameraWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SpeakControlCameraWidget(QWidget *parent = nullptr);

    void reset();
    void setCameraOn(bool on);
    void showOffline();

    QWidget *panel() const { return m_back; }
    QLabel *imageLabel() const { return m_image; }
    QLabel *textLabel() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_back = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_text = nullptr;
};
