#include "lesson/KWOOpenGLWidget.h"

#include "lesson/RoundMask.h"
#include "lesson/VideoUser.h"
#include "widgets/LaterTurn.h"

#include <calyx/CSDKManager.h>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QMatrix4x4>
#include <QOpenGLContext>
#include <QOpenGLShader>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QResizeEvent>

#include <algorithm>
#include <deque>
#include <cstring>

namespace {

// The quad: four corner positions, then their texture coordinates, so that
// the frame's first row lands at the top.
const GLfloat kVertices[16] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f,
                               0.0f,  1.0f,  0.0f,  0.0f, 1.0f, 0.0f, 1.0f, 1.0f};

const char kVertexShader[] =
    "attribute mediump vec4 vertexIn;             attribute mediump vec2 textureIn;             uniform mat4 matrix;    varying mediump vec2 textureOut;      void main(void)               {                                 gl_Position = vertexIn * matrix;         textureOut = textureIn;     }";

// YUV to RGB: R = Y + 1.13983 V, G = Y - 0.39465 U - 0.58060 V, B = Y + 2.03211 U
// (the matrix is given column by column).
const char kFragmentShader[] =
    "varying mediump  vec2 textureOut;             uniform sampler2D tex_y;     uniform sampler2D tex_u;     uniform sampler2D tex_v;     void main(void)     {         mediump vec3 yuv;         mediump vec3 rgb;         yuv.x = texture2D(tex_y, textureOut).r;         yuv.y = texture2D(tex_u, textureOut).r - 0.5;         yuv.z = texture2D(tex_v, textureOut).r - 0.5;         rgb = mat3( 1,       1,         1,                     0,       -0.39465,  2.03211,                     1.13983, -0.58060,  0) * yuv;         gl_FragColor = vec4(rgb, 1);     }";

// Whether the current context takes single-channel red textures. Qt claims
// them for every desktop context; a desktop context before 3.0 has them only
// with the extension.
bool contextHasRedTextures(QOpenGLFunctions *gl)
{
    if (!gl->hasOpenGLFeature(QOpenGLFunctions::TextureRGFormats))
        return false;
    const QOpenGLContext *ctx = QOpenGLContext::currentContext();
    return ctx->isOpenGLES() || ctx->format().version() >= qMakePair(3, 0)
           || ctx->hasExtension(QByteArrayLiteral("GL_ARB_texture_rg"));
}

// The shown tiles waiting for their turn to set up their GL surface, first
// come first; GUI thread only.
std::deque<QPointer<KWOOpenGLWidget>> &tilesWaitingForSetUp()
{
    static std::deque<QPointer<KWOOpenGLWidget>> tiles;
    return tiles;
}
bool setUpTurnAsked = false;

uchar clampByte(double value)
{
    const int v = int(value); // truncates toward zero
    return uchar(std::clamp(v, 0, 255));
}

} // namespace

KWOOpenGLWidget::KWOOpenGLWidget(QWidget *parent)
    : QOpenGLWidget(parent)
{
    setStyleSheet(QStringLiteral("background:black;"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_defaultFrame = new QFrame(this);
    m_defaultFrame->setObjectName(QStringLiteral("m_DefaultFrame"));
    m_defaultFrame->setStyleSheet(QStringLiteral("background-color:black;"));
    m_defaultFrame->setMouseTracking(true);
    layout->addWidget(m_defaultFrame);
    m_defaultFrame->show();
}

KWOOpenGLWidget::~KWOOpenGLWidget()
{
    // The base class deletes the context after this body; by then this
    // object must hear nothing more from it.
    if (QOpenGLContext *ctx = context())
        disconnect(ctx, nullptr, this, nullptr);
    releaseGL();
}

void KWOOpenGLWidget::releaseGL()
{
    if (!m_program)
        return;
    makeCurrent();
    delete m_textureY;
    delete m_textureU;
    delete m_textureV;
    m_textureY = m_textureU = m_textureV = nullptr;
    m_idY = m_idU = m_idV = 0;
    delete m_vertexShader;
    delete m_fragmentShader;
    delete m_program;
    m_vertexShader = m_fragmentShader = nullptr;
    m_program = nullptr;
    m_vertexBuffer.destroy();
    doneCurrent();
}

bool KWOOpenGLWidget::event(QEvent *event)
{
    // The base class sets up the GL surface when the tile is shown: it
    // waits for its turn instead.
    if (event->type() == QEvent::Show && !m_setUp)
        return QWidget::event(event);
    return QOpenGLWidget::event(event);
}

void KWOOpenGLWidget::resizeEvent(QResizeEvent *event)
{
    if (m_setUp) {
        QOpenGLWidget::resizeEvent(event);
        return;
    }
    QWidget::resizeEvent(event);
    applyMask(event->size());
}

void KWOOpenGLWidget::paintEvent(QPaintEvent *event)
{
    if (m_setUp) {
        QOpenGLWidget::paintEvent(event);
        return;
    }
    waitForSetUpTurn();
}

void KWOOpenGLWidget::waitForSetUpTurn()
{
    if (m_waitingForSetUp)
        return;
    m_waitingForSetUp = true;
    tilesWaitingForSetUp().push_back(this);
    if (!setUpTurnAsked) {
        setUpTurnAsked = true;
        LaterTurn::run(qApp, &KWOOpenGLWidget::setUpNextTile);
    }
}

void KWOOpenGLWidget::setUpNextTile()
{
    setUpTurnAsked = false;
    std::deque<QPointer<KWOOpenGLWidget>> &waiting = tilesWaitingForSetUp();
    while (!waiting.empty()) {
        const QPointer<KWOOpenGLWidget> tile = waiting.front();
        waiting.pop_front();
        if (!tile)
            continue;
        tile->m_waitingForSetUp = false;
        // Set up meanwhile (a grab), or hidden again: the next show asks anew.
        if (tile->m_setUp || !tile->isVisible() || tile->size().isEmpty())
            continue;
        // What the base class does on a resize: the surface, initializeGL,
        // the frame buffer, resizeGL and a first paint.
        QResizeEvent resize(tile->size(), tile->size());
        tile->QOpenGLWidget::resizeEvent(&resize);
        tile->update();
        break;
    }
    if (!waiting.empty() && !setUpTurnAsked) {
        setUpTurnAsked = true;
        LaterTurn::run(qApp, &KWOOpenGLWidget::setUpNextTile);
    }
}

void KWOOpenGLWidget::initializeGL()
{
    m_setUp = true;
    // A context that replaces an earlier one (the tile moved to another
    // window) tells us before it goes, while the GL objects can still be freed.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &KWOOpenGLWidget::releaseGL, Qt::DirectConnection);
    initializeOpenGLFunctions();
    glEnable(GL_DEPTH_TEST);
    m_redTextures = contextHasRedTextures(this);

    m_vertexBuffer.create();
    m_vertexBuffer.bind();
    m_vertexBuffer.allocate(kVertices, int(sizeof(kVertices)));

    m_vertexShader = new QOpenGLShader(QOpenGLShader::Vertex, this);
    m_vertexShader->compileSourceCode(kVertexShader);
    m_fragmentShader = new QOpenGLShader(QOpenGLShader::Fragment, this);
    m_fragmentShader->compileSourceCode(kFragmentShader);
    m_program = new QOpenGLShaderProgram(this);
    m_program->addShader(m_vertexShader);
    m_program->addShader(m_fragmentShader);
    m_program->bindAttributeLocation("vertexIn", 0);
    m_program->bindAttributeLocation("textureIn", 1);
    m_program->link();
    m_program->bind();

    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(GLfloat),
                          reinterpret_cast<const void *>(8 * sizeof(GLfloat)));

    m_matrixLocation = m_program->uniformLocation("matrix");
    m_samplerY = m_program->uniformLocation("tex_y");
    m_samplerU = m_program->uniformLocation("tex_u");
    m_samplerV = m_program->uniformLocation("tex_v");

    QOpenGLTexture **textures[] = {&m_textureY, &m_textureU, &m_textureV};
    uint *ids[] = {&m_idY, &m_idU, &m_idV};
    for (int i = 0; i < 3; ++i) {
        *textures[i] = new QOpenGLTexture(QOpenGLTexture::Target2D);
        (*textures[i])->create();
        *ids[i] = (*textures[i])->textureId();
    }

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
}

void KWOOpenGLWidget::resizeGL(int w, int h)
{
    applyMask(QSize(w, h));
}

void KWOOpenGLWidget::applyMask(const QSize &size)
{
    if (m_radius == 0 || size.isEmpty())
        return;
    setMask(roundedMaskBitmap(size, m_radius, m_allCorners));
}

void KWOOpenGLWidget::uploadPlane(uint unit, uint texture, uint width, uint height, const uchar *data)
{
    const GLint format = m_redTextures ? GL_RED : GL_LUMINANCE;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, format, GLsizei(width), GLsizei(height), 0, GLenum(format), GL_UNSIGNED_BYTE, data);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void KWOOpenGLWidget::paintGL()
{
    if (!hasFrame() || !m_program)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_program->setUniformValue(m_matrixLocation, QMatrix4x4());

    // Rows of the planes are packed: an odd width has no padding to skip.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const uint cw = m_width / 2;
    const uint ch = m_height / 2;
    const uchar *y = m_picture;
    const uchar *u = y + size_t(m_width) * m_height;
    const uchar *v = u + size_t(cw) * ch;
    uploadPlane(0, m_idY, m_width, m_height, y);
    uploadPlane(1, m_idU, cw, ch, u);
    uploadPlane(2, m_idV, cw, ch, v);

    m_program->setUniformValue(m_samplerY, 0);
    m_program->setUniformValue(m_samplerU, 1);
    m_program->setUniformValue(m_samplerV, 2);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

void KWOOpenGLWidget::setVideoUser(VideoUser *user)
{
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
        if (!m_defaultFrame->isHidden())
            m_defaultFrame->hide();
        // The bridge's frame is held as it is until the next one; the one
        // held before goes back to the bridge now.
        m_pictureOwner = CSDKManager::VideoFrameOwner(ptr);
        if (m_pictureOwner) {
            m_picture = ptr;
        } else {
            const int chroma = int((width / 2) * (height / 2));
            const int bytes = int(width * height) + 2 * chroma;
            // Into the buffer of the frame before: a stream of one size reuses
            // the same memory rather than getting and filling fresh pages.
            m_frame.resize(bytes);
            std::memcpy(m_frame.data(), ptr, size_t(bytes));
            m_picture = reinterpret_cast<const uchar *>(m_frame.constData());
        }
        m_width = width;
        m_height = height;
    }
    update();
}

void KWOOpenGLWidget::slotUserStateChanged(bool isOnline)
{
    Q_UNUSED(isOnline)
}

void KWOOpenGLWidget::clearFrame()
{
    m_picture = nullptr;
    m_pictureOwner.reset();
    m_frame.clear();
    m_width = 0;
    m_height = 0;
}

void KWOOpenGLWidget::convertFrame(uchar *out) const
{
    const uint w = m_width;
    const uint h = m_height;
    const uint cw = w / 2;
    const uint ch = h / 2;
    const uchar *y = m_picture;
    const uchar *u = y + size_t(w) * h;
    const uchar *v = u + size_t(cw) * ch;
    for (uint i = 0; i < h; ++i) {
        // An odd last row or column shares the chroma of the one before.
        const uint ci = std::min(i / 2, ch - 1);
        uchar *row = out + size_t(i) * w * 4;
        for (uint j = 0; j < w; ++j) {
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
    const QImage image(m_snapshot.data(), int(m_width), int(m_height), int(m_width * 4), QImage::Format_RGB32);
    return image.save(path);
}
