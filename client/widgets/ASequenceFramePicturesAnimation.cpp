/*
 * Steps through a list of picture files on a timer and paints the current one. Loading fills the
 * list and shows the first picture, start runs the timer, and each tick moves the index, reads
 * that file from disk and scales it. Only the paths and one pixmap are held in memory. Passing
 * either end stops the timer and emits finished.
 */
#include "widgets/ASequenceFramePicturesAnimation.h"

#include <QDebug>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

ASequenceFramePicturesAnimation::ASequenceFramePicturesAnimation(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(100, 100);
    connect(&m_timer, &QTimer::timeout, this, &ASequenceFramePicturesAnimation::onTimeout);
}

QPixmap ASequenceFramePicturesAnimation::scaledToWanted(const QPixmap &pixmap) const
{
    return pixmap.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool ASequenceFramePicturesAnimation::setSequenceFrameAnimation(const QString &folder, int intervalMs, int radius,
                                                                const QSize &size)
{
    QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    // Every file in the folder counts as a picture. The order is by text, so "10.png" comes before
    // "2.png" unless the numbers are padded with zeros.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name);
    if (entries.isEmpty()) {
        qDebug() << "Folder is empty!";
        return false;
    }
    m_files.clear();
    for (const QFileInfo &entry : entries)
        m_files.append(entry.absoluteFilePath());
    m_interval = intervalMs;
    m_radius = radius;
    // Loading puts the index at 0 but keeps the direction. For a backward pass call
    // setPlayDirection(1) after loading, or the first tick goes below 0 and ends the pass.
    m_index = 0;
    m_count = m_files.size();

    const QPixmap first(m_files.first());
    if (!first.isNull()) {
        if (size.width() < 1 || size.height() < 1) {
            m_size = first.size();
            m_pixmap = first;
        } else {
            m_size = size;
            m_pixmap = scaledToWanted(first);
        }
    }
    resize(m_size);
    return true;
}

void ASequenceFramePicturesAnimation::setScaled(const QSize &size)
{
    if (m_files.isEmpty() || size.width() < 1 || size.height() < 1) {
        qDebug() << size;
        qDebug() << QString("file size is %1.").arg(m_files.size());
        return;
    }
    m_size = size;
    // Reads the file again instead of scaling m_pixmap, which has already been scaled once and
    // would lose quality.
    const QPixmap pixmap(m_files.value(m_index));
    if (!pixmap.isNull())
        m_pixmap = scaledToWanted(pixmap);
    resize(m_size);
}

void ASequenceFramePicturesAnimation::setPlayDirection(int direction)
{
    if (direction == 0) {
        m_direction = 0;
        m_index = 0;
    } else if (direction == 1) {
        m_direction = 1;
        // Needs the picture count, which is -1 until a folder is loaded; qMax then yields 0.
        m_index = qMax(0, m_count - 1);
    }
}

bool ASequenceFramePicturesAnimation::start()
{
    if (m_pixmap.isNull())
        return false;
    m_timer.start(m_interval);
    return true;
}

void ASequenceFramePicturesAnimation::onTimeout()
{
    if (m_direction == 0) {
        ++m_index;
        // With three pictures the ticks show 1 and 2, and the third tick ends the pass. The index
        // is rewound for the next start while the last picture stays on show.
        if (m_index >= m_count) {
            m_timer.stop();
            m_index = 0;
            emit finished();
            return;
        }
    } else {
        --m_index;
        if (m_index < 0) {
            m_timer.stop();
            m_index = qMax(0, m_count - 1);
            emit finished();
            return;
        }
    }
    const QPixmap pixmap(m_files.value(m_index));
    // An unreadable file costs one tick: the previous picture stays and the index has already
    // moved on.
    if (pixmap.isNull()) {
        qDebug() << "Pixmap is Invalid!";
        return;
    }
    m_pixmap = m_size.isValid() ? scaledToWanted(pixmap) : pixmap;
    resize(m_size);
    // resize alone does not repaint when the size is unchanged.
    update();
}

void ASequenceFramePicturesAnimation::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Draws the background a style sheet gives this widget, which a QWidget subclass with its own
    // paintEvent must do itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(m_pixmap.size())), m_radius, m_radius);
        painter.setClipPath(clip);
    }
    painter.drawPixmap(0, 0, m_pixmap);
    painter.end();
    QWidget::paintEvent(event);
}
