#pragma once

#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Plays the pictures of a folder (sorted by name) one pass, forward or
// backward, scaled to a wanted size and with rounded corners.
class ASequenceFramePicturesAnimation : public QWidget
{
    Q_OBJECT
public:
    explicit ASequenceFramePicturesAnimation(QWidget *parent = nullptr);

    // False when the folder does not exist or holds no file. A wanted size
    // below 1 x 1 takes the first picture's own size.
    bool setSequenceFrameAnimation(const QString &folder, int intervalMs, int radius, const QSize &size);
    void setScaled(const QSize &size);
    // 0 forward (index to 0), 1 backward (index to the last picture).
    void setPlayDirection(int direction);
    // False while no picture is on show; continues from the current index.
    bool start();

    int currentIndex() const { return m_index; }
    int pictureCount() const { return m_count; }
    int playDirection() const { return m_direction; }
    QSize wantedSize() const { return m_size; }
    const QPixmap &currentPixmap() const { return m_pixmap; }
    bool isRunning() const { return m_timer.isActive(); }

public slots:
    void onTimeout();

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap scaledToWanted(const QPixmap &pixmap) const;

    QStringList m_files;
    QPixmap m_pixmap;
    QSize m_size;
    QTimer m_timer;
    int m_interval = 40;
    int m_index = 0;
    int m_count = -1;
    int m_radius = 0;
    int m_direction = 0;
};
