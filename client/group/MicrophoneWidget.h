#pragma once

#include <QWidget>

class QLabel;
class QMovie;
class QStackedWidget;

// The wide strip over the bottom of the video area while the local
// student's audio is published: the talking animation (page 0) or the
// muted picture (page 1), bottom-centred on a darkening gradient.
class MicrophoneWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MicrophoneWidget(QWidget *parent = nullptr);

    // 0 talking, 1 muted.
    void setState(int page);
    void startMovie();
    void stopMovie();

    QStackedWidget *stack() const { return m_stack; }
    QWidget *background() const { return m_background; }
    QWidget *talkingPage() const { return m_talkingPage; }
    QWidget *mutedPage() const { return m_mutedPage; }
    QMovie *movie() const { return m_movie; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePages();

    QWidget *m_background = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_talkingPage = nullptr;
    QWidget *m_mutedPage = nullptr;
    QMovie *m_movie = nullptr;
};
