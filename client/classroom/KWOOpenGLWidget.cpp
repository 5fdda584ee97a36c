/*
 * Paints the I420 frames of the bound member over the whole tile. The receiving slot only copies
 * the planes and marks the drawn image stale; the costly conversion to RGB waits for the next
 * paint, so of several frames that arrive between two paints only the last is converted for the
 * screen. Painting and saving share one converter but fill separate buffers. The default frame is
 * a child that covers the tile, so a picture shows only once the slot has hidden it.
 */
#include "KWOOpenGLWidget.h"

#include "RoundMask.h"
#include "VideoUser.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cstring>

namespace {

// Chroma can push a channel out of a byte's range: Y 255 with V 127 gives red 255 + 1.402 * 127 =
// 433, held at 255, and Y 16 with V -128 gives -163, held at 0. A bare cast would wrap around
// instead.
uchar clampByte(double value)
{
    const int v = int(value);  // truncates toward zero
    return uchar(std::clamp(v, 0, 255));
}

} // namespace

KWOOpenGLWidget::KWOOpenGLWidget(QWidget *parent) : QWidget(parent)
{
    setStyleSheet(QStringLiteral("background:black;"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_defaultFrame = new QFrame(this);
    // The rules in setDefaultFrameStyle select the frame by this object name, so the two must
    // change together.
    m_defaultFrame->setObjectName(QStringLiteral("m_DefaultFrame"));
    m_defaultFrame->setStyleSheet(QStringLiteral("background-color:black;"));
    m_defaultFrame->setMouseTracking(true);
    layout->addWidget(m_defaultFrame);
    m_defaultFrame->show();
}

KWOOpenGLWidget::~KWOOpenGLWidget() = default;

void KWOOpenGLWidget::setVideoUser(VideoUser *user)
{
    // Dropping the old links first also keeps a second call with the same member from delivering
    // each frame twice.
    if (m_user) {
        disconnect(m_user, &VideoUser::signalReceiveVideoData, this, &KWOOpenGLWidget::slotReceiveVideoData);
        disconnect(m_user, &VideoUser::signalUserStateChanged, this, &KWOOpenGLWidget::slotUserStateChanged);
    }
    m_user = user;
    if (user) {
        connect(user, &VideoUser::signalReceiveVideoData, this, &KWOOpenGLWidget::slotReceiveVideoData);
        connect(user, &VideoUser::signalUserStateChanged, this, &KWOOpenGLWidget::slotUserStateChanged);
        return;
    }
    m_defaultFrame->show();
    clearFrame();
}

VideoUser *KWOOpenGLWidget::videoUser() const
{
    return m_user;
}

void KWOOpenGLWidget::showDefaultFrame()
{
    if (m_defaultFrame)
        m_defaultFrame->show();
}

void KWOOpenGLWidget::setRadius(double radius, bool allCorners)
{
    m_radius = radius;
    m_allCorners = allCorners;
}

void KWOOpenGLWidget::setDefaultFrameStyle(const QString &image, const QString &color, bool black)
{
    if (!m_defaultFrame)
        return;
    if (black) {
        m_defaultFrame->setStyleSheet(QStringLiteral("QWidget#m_DefaultFrame{background:black;}"));
    } else if (m_radius == 0) {
        m_defaultFrame->setStyleSheet(
            QStringLiteral("QWidget#m_DefaultFrame{background-image: url(%1);background-repeat:no-repeat;"
                           "border-top: 1px solid #E6E6E6;border-right: 1px solid #E6E6E6;"
                           "background-position:center center;background-color: %2;}")
                .arg(image, color));
    } else {
        // One arg call fills all the places in a single pass, so a percent sign in the image path
        // is not taken for a later place; %3 stands twice and gets the radius both times.
        m_defaultFrame->setStyleSheet(
            QStringLiteral("QWidget#m_DefaultFrame{background-image: url(%1);background-repeat:no-repeat;"
                           "border-top: 1px solid #E6E6E6;border-right: 1px solid #E6E6E6;"
                           "border-top-left-radius:%3;border-top-right-radius:%3;"
                           "background-position:center center;background-color: %2;}")
                .arg(image, color, QString::number(m_radius)));
    }
}

void KWOOpenGLWidget::slotReceiveVideoData(uchar *ptr, uint width, uint height)
{
    // Chroma planes of an I420 frame are half size: a side under 2 has none.
    if (ptr && width >= 2 && height >= 2 && width <= MaxFrameSide && height <= MaxFrameSide) {
        // isHidden reads the frame's own flag, which still counts while the tile itself is off
        // screen; isVisible would be false then.
        if (!m_defaultFrame->isHidden())
            m_defaultFrame->hide();
        const int chroma = int((width / 2) * (height / 2));
        // With both sides at 8192 this is 67108864 + 2 * 16777216 = 100663296, which fits an int.
        // Odd sides round down for chroma: 5 x 3 gives 15 + 2 * 2 = 19 bytes.
        const int bytes = int(width * height) + 2 * chroma;
        m_frame = QByteArray(reinterpret_cast<const char *>(ptr), bytes);
        m_width = width;
        m_height = height;
        m_shownStale = true;
    }
    update();
}

void KWOOpenGLWidget::slotUserStateChanged(bool isOnline)
{
    Q_UNUSED(isOnline)
}

void KWOOpenGLWidget::clearFrame()
{
    m_frame.clear();
    m_width = 0;
    m_height = 0;
    m_shown = QImage();
    m_shownStale = false;
}

void KWOOpenGLWidget::convertFrame(uchar *out) const
{
    const uint w = m_width;
    const uint h = m_height;
    const uint cw = w / 2;
    const uint ch = h / 2;
    const auto *y = reinterpret_cast<const uchar *>(m_frame.constData());
    const uchar *u = y + size_t(w) * h;
    const uchar *v = u + size_t(cw) * ch;
    for (uint i = 0; i < h; ++i) {
        // An odd last row or column shares the chroma of the one before.
        const uint ci = std::min(i / 2, ch - 1);
        uchar *row = out + size_t(i) * w * 4;
        for (uint j = 0; j < w; ++j) {
            // In a row 5 wide cw is 2, so columns 0 to 4 take chroma 0, 0, 1, 1 and 1; without the
            // limit column 4 would read past its chroma row.
            const uint cj = std::min(j / 2, cw - 1);
            const double Y = y[size_t(i) * w + j];
            const double U = u[size_t(ci) * cw + cj] - 128.0;
            const double V = v[size_t(ci) * cw + cj] - 128.0;
            row[j * 4 + 0] = clampByte(Y + 1.772 * U);
            row[j * 4 + 1] = clampByte(Y - 0.34413 * U - 0.71414 * V);
            row[j * 4 + 2] = clampByte(Y + 1.402 * V);
        }
    }
}

bool KWOOpenGLWidget::saveImage(const QString &path)
{
    if (!hasFrame())
        return false;
    const size_t needed = size_t(m_width) * m_height * 4;
    if (m_snapshot.size() < needed)
        m_snapshot.assign(needed, 0);
    convertFrame(m_snapshot.data());
    // This QImage wraps the buffer without copying it, so m_snapshot must not be resized while the
    // image is in use. The buffer only grows; a smaller frame fills just its first part.
    const QImage image(m_snapshot.data(), int(m_width), int(m_height), int(m_width * 4), QImage::Format_RGB32);
    return image.save(path);
}

void KWOOpenGLWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!hasFrame())
        return;
    if (m_shownStale || m_shown.isNull()) {
        m_shown = QImage(int(m_width), int(m_height), QImage::Format_RGB32);
        // convertFrame leaves every fourth byte alone; the black fill sets it to the 0xff that
        // Format_RGB32 expects.
        m_shown.fill(Qt::black);
        convertFrame(m_shown.bits());
        m_shownStale = false;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_shown);
}

void KWOOpenGLWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_radius != 0)
        setMask(roundedMaskBitmap(event->size(), m_radius, m_allCorners));
}
