#pragma once

#include <QByteArray>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSize>

#include <memory>
#include <vector>

class QFrame;
class QOpenGLShader;
class QOpenGLShaderProgram;
class QOpenGLTexture;
class VideoUser;

// The video tile of one room member: shows the member's I420 frames through a
// small shader that turns YUV into RGB on the graphics card, or a plain
// default frame while there is no picture. A frame of the SDK bridge is
// kept by sharing the bridge's buffer until the next frame; any other
// frame's planes are copied when it arrives, so the tile never reads memory
// that its sender has handed on. It can round its corners with a mask and
// save its current frame as a picture file. GUI thread only; it never owns
// its member.
class KWOOpenGLWidget : public QOpenGLWidget, protected QOpenGLFunctions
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
    // only the top two are rounded; used at the next resize of the GL surface
    // and the next setDefaultFrameStyle.
    void setRadius(double radius, bool allCorners);
    void setDefaultFrameStyle(const QString &image, const QString &color, bool black);
    // Writes the last frame to path (format from its suffix) before it
    // returns; false, and no file, when there is no frame or the save fails.
    bool saveImage(const QString &path);

    QFrame *defaultFrame() const { return m_defaultFrame; }
    bool hasFrame() const { return m_width > 0; }
    QSize frameSize() const { return QSize(int(m_width), int(m_height)); }
    // The last frame (Y, U and V planes), the bridge's buffer held by the
    // tile or the tile's own copy; null while there is none.
    const uchar *frameData() const { return hasFrame() ? m_picture : nullptr; }
    double radius() const { return m_radius; }
    bool allCorners() const { return m_allCorners; }
    // Whether the planes go up as single-channel red textures (false: the
    // context lacks them and they go up as luminance). Known once the GL
    // surface was set up.
    bool usesRedTextures() const { return m_redTextures; }

public slots:
    void slotReceiveVideoData(uchar *ptr, uint width, uint height);
    void slotUserStateChanged(bool isOnline);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    // A tile sets up its GL surface (a context, the shaders and a frame
    // buffer, a while each with software rendering) once its window has
    // painted it the first time, on a turn of the event loop of its own,
    // one tile per turn, so that neither the window's first picture nor
    // the other tiles wait for it; until then the default frame covers it,
    // as it does until the first video picture.
    void waitForSetUpTurn();
    static void setUpNextTile();
    void applyMask(const QSize &size);

    // Frees the GL objects while their context is current; called before the
    // context goes (a move to another window replaces it) and on destruction.
    void releaseGL();
    void uploadPlane(uint unit, uint texture, uint width, uint height, const uchar *data);
    void clearFrame();
    // Converts the stored frame into out (width x height x 4 bytes, B G R
    // and an unwritten fourth byte).
    void convertFrame(uchar *out) const;

    QOpenGLShaderProgram *m_program = nullptr;
    QOpenGLBuffer m_vertexBuffer;
    int m_samplerY = -1;
    int m_samplerU = -1;
    int m_samplerV = -1;
    QOpenGLTexture *m_textureY = nullptr;
    QOpenGLTexture *m_textureU = nullptr;
    QOpenGLTexture *m_textureV = nullptr;
    uint m_idY = 0;
    uint m_idU = 0;
    uint m_idV = 0;
    uint m_width = 0;
    uint m_height = 0;
    const uchar *m_picture = nullptr;           // the last frame's planes
    std::shared_ptr<const void> m_pictureOwner; // holds a bridge's frame
    QByteArray m_frame;                         // the copied Y, U and V planes of another frame
    std::vector<uchar> m_snapshot;
    QOpenGLShader *m_fragmentShader = nullptr;
    QOpenGLShader *m_vertexShader = nullptr;
    QFrame *m_defaultFrame = nullptr;
    bool m_redTextures = true;
    int m_matrixLocation = -1;
    QPointer<VideoUser> m_user;
    double m_radius = 0;
    bool m_allCorners = false;
    bool m_setUp = false;           // the GL surface was set up
    bool m_waitingForSetUp = false; // in the queue of tiles waiting for their turn
};
