#pragma once

#include <QLabel>
#include <QMovie>
#include <QPointer>

// Plays an animated PNG (format "apng") and can be clicked. It counts the
// movie's frame changes and, after frame count times loop count (the file's
// number of plays) of them, stops the movie and reports movieFinished. A
// loop count of 0 (a still picture) or -1 (endless) never finishes.
class APngAnimationLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QSize widgetFixedSize READ widgetFixedSize WRITE setWidgetFixedSize)
public:
    explicit APngAnimationLabel(const QString &filePath, QWidget *parent = nullptr);

    // Replaces the movie; the count of frame changes seen carries on.
    void setMovieFile(const QString &filePath);
    void start();
    void stop();
    void jumpToNextFrame();
    QMovie::MovieState state() const;

    QMovie *movie() const { return m_movie; }
    int frameCount() const { return m_frameCount; }
    int loopCount() const { return m_loopCount; }
    int framesSeen() const { return m_framesSeen; }

    QSize widgetFixedSize() const { return size(); }
    void setWidgetFixedSize(const QSize &size) { setFixedSize(size); }

public slots:
    void onFrameChanged(int frameNumber);

signals:
    void labelClicked();
    void labelPressed();
    void movieFinished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<QMovie> m_movie;
    int m_frameCount = 0;
    int m_loopCount = 0;
    int m_finishCount = 0;
    int m_framesSeen = 0;
};
