#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace pendra {

class SequenceFrames;

// A translucent overlay over the courseware player with one panel per state
// of the picture: loading (with a small animation), load failed with a retry
// button, no network, lesson ended.
class LiveMask : public QWidget
{
    Q_OBJECT

public:
    static constexpr char kLoadingSprite[] = ":/image/frames/loading.png";

    explicit LiveMask(QWidget *parent = nullptr);

    // 0 hides the overlay; 1 loading, 2 load failed, 3 no network, 4 lesson
    // ended show it with that panel; other values hide every panel and leave
    // the overlay as it is.
    void SetStatus(int status);
    void HideAll();

    SequenceFrames *frames() const { return m_frames; }

signals:
    void signal_loading_failed_retry();

private:
    void buildForm();

    QWidget *m_loading = nullptr;
    QLabel *m_loading_frame = nullptr;
    QLabel *m_load_failed = nullptr;
    QPushButton *m_retry = nullptr;
    QLabel *m_un_network = nullptr;
    QLabel *m_live_ended = nullptr;
    SequenceFrames *m_frames = nullptr;
};

} // namespace pendra
