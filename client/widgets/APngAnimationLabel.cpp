/*
 * Plays an animated PNG in a label and turns left-button presses and releases into signals.
 * setMovieFile() works out how many frame changes make up the whole animation. onFrameChanged()
 * counts up to that number, then stops the movie and emits movieFinished().
 */
#include "widgets/APngAnimationLabel.h"

#include <QMouseEvent>
#include <QPixmap>

APngAnimationLabel::APngAnimationLabel(const QString &filePath, QWidget *parent)
    : QLabel(parent)
{
    setMovieFile(filePath);
}

void APngAnimationLabel::setMovieFile(const QString &filePath)
{
    const QPixmap still(filePath);
    if (!still.isNull())
        resize(still.size());
    delete m_movie;
    m_movie = new QMovie(filePath, "apng", this);
    m_movie->setCacheMode(QMovie::CacheAll);
    setMovie(m_movie);
    m_frameCount = m_movie->frameCount();
    // The movie counts the repetitions after the first play; the label
    // counts plays (-1: endless; 0: a still picture, nothing to finish).
    const int repetitions = m_movie->loopCount();
    m_loopCount = repetitions < 0 ? -1 : (m_frameCount > 1 ? repetitions + 1 : 0);
    // Ten frames with two repetitions are three plays, so 30 frame changes. An endless movie gives
    // a negative number and a still picture 0, which a count that goes up from 1 does not meet.
    m_finishCount = m_frameCount * m_loopCount;
    connect(m_movie, &QMovie::frameChanged, this, &APngAnimationLabel::onFrameChanged);
}

void APngAnimationLabel::start()
{
    if (m_movie)
        m_movie->start();
}

void APngAnimationLabel::stop()
{
    if (m_movie)
        m_movie->stop();
}

void APngAnimationLabel::jumpToNextFrame()
{
    if (m_movie)
        m_movie->jumpToNextFrame();
}

QMovie::MovieState APngAnimationLabel::state() const
{
    return m_movie ? m_movie->state() : QMovie::NotRunning;
}

void APngAnimationLabel::onFrameChanged(int frameNumber)
{
    Q_UNUSED(frameNumber)
    ++m_framesSeen;
    if (m_framesSeen == m_finishCount) {
        // The counter is cleared and the movie stopped before the signal, so a slot may call
        // start() again for a fresh run.
        m_framesSeen = 0;
        m_movie->stop();
        emit movieFinished();
    }
}

void APngAnimationLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    emit labelPressed();
}

void APngAnimationLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the label cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->pos())) {
        event->ignore();
        return;
    }
    if (isEnabled())
        emit labelClicked();
    event->accept();
}
