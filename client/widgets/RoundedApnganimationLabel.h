#pragma once

#include <QWidget>

class QMovie;
class QTimer;

// Shows an animated PNG frame by frame on its own timer (every frame lasts
// one interval, the file's own delays are not used), clipped to a rounded
// rectangle, and reports movieFinished after the last frame. After the end
// the last frame stays; start() plays it again from the first frame.
class RoundedApnganimationLabel : public QWidget
{
    Q_OBJECT
public:
    explicit RoundedApnganimationLabel(QWidget *parent = nullptr);

    void setFileName(const QString &path);
    // Milliseconds; a negative value is ignored.
    void setInterval(int ms);
    // Corner radius in pixels, used from the next rebuild of the mask.
    void setValue(int radius);
    void start();
    void stop();

    QMovie *movie() const { return m_movie; }
    QTimer *frameTimer() const { return m_timer; }
    int interval() const { return m_interval; }
    int nextFrame() const { return m_nextFrame; }
    int cornerRadius() const { return m_radius; }

public slots:
    void animationTimerTimeout();

signals:
    void movieFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateMask();

    QMovie *m_movie = nullptr;
    QTimer *m_timer = nullptr;
    int m_interval = 50;
    int m_nextFrame = 0;
    int m_radius = 5;
};
