#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <vector>

class QFrame;
class VideoUser;

// The video tile of one room member: shows the member's I420 frames, or a
// plain default frame while there is no picture. Each frame's planes are
// copied when it arrives, so the tile never reads memory that the SDK bridge
// has handed on. It can round its corners with a mask and save its current
// frame as a picture file. GUI thread only; it never owns its member.
class KWOOpenGLWidget : public QWidget
{
    Q_OBJECT

public:
    // Frames larger than this on either side are refused.
    static constexpr uint MaxFrameSide = 8192;

    explicit KWOOpenGLWidget(QWidget *parent = nullptr);
    ~KWOOpenGLWidget() override;

    // Binds the tile to a member's frames, or with null unbinds it (the
    // default frame shows and the last frame is forgotten). Binding another
    // member keeps the last picture until that member's first frame.
    void setVideoUser(VideoUser *user);
    VideoUser *videoUser() const;
    // Shows the default frame; the last frame is kept.
    void showDefaultFrame();
    // Corner radius of the mask (0: none) and whether all four corners or
    // only the top two are rounded; used at the next resize and the next
    // setDefaultFrameStyle.
    void setRadius(double radius, bool allCorners);
    void setDefaultFrameStyle(const QString &image, const QString &color, bool black);
    // Writes the last frame to path (format from its suffix) before it
    // returns; false, and no file, when there is no frame or the save fails.
    bool saveImage(const QString &path);

    QFrame *defaultFrame() const { return m_defaultFrame; }
    bool hasFrame() const { return m_width > 0; }
    QSize frameSize() const { return QSize(int(m_width), int(m_height)); }
    double radius() const { return m_radius; }
    bool allCorners() const { return m_allCorners; }

public slots:
    void slotReceiveVideoData(uchar *ptr, uint width, uint height);
    void slotUserStateChanged(bool isOnline);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clearFrame();
    // Converts the stored frame into out (width x height x 4 bytes, B G R
    // and an unwritten fourth byte).
    void convertFrame(uchar *out) const;

    QPointer<VideoUser> m_user;
    QFrame *m_defaultFrame = nullptr;
    uint m_width = 0;
    uint m_height = 0;
    QByteArray m_frame;  // the copied Y, U and V planes
    std::vector<uchar> m_snapshot;
    QImage m_shown;      // the stored frame as drawn, made at the next paint
    bool m_shownStale = false;
    double m_radius = 0;
    bool m_allCorners = false;
};
