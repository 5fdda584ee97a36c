/*
 * Draws raw I420 frames through OpenGL, leaving the colour conversion to a fragment shader.
 * showFrame only stores the pointer and size and schedules a paint, so a later call before that
 * paint replaces the frame. Qt runs initializeGL once the context exists, before the first
 * paintGL, which uploads the Y, U and V planes to texture units 0 to 2 and draws one quad over the
 * whole widget.
 */
#include "PlainI420Widget.h"

namespace {

// Row 0 of the frame lands at the top: corner (-1, 1) gives coordinate (0, 0) and (-1, -1) gives
// (0, 1).
const char kVertexShader[] = "attribute vec2 position;\n"
                             "varying vec2 coordinate;\n"
                             "void main() {\n"
                             "  coordinate = vec2(position.x + 1.0, 1.0 - position.y) * 0.5;\n"
                             "  gl_Position = vec4(position, 0.0, 1.0);\n"
                             "}\n";
// mat3 takes its numbers column by column, so Y adds equally to all three colours; with U and V at
// 0.5 the pixel is grey.
const char kFragmentShader[] =
    "varying vec2 coordinate;\n"
    "uniform sampler2D planeY;\n"
    "uniform sampler2D planeU;\n"
    "uniform sampler2D planeV;\n"
    "void main() {\n"
    "  vec3 yuv = vec3(texture2D(planeY, coordinate).r, texture2D(planeU, coordinate).r - 0.5,\n"
    "                  texture2D(planeV, coordinate).r - 0.5);\n"
    "  gl_FragColor = vec4(mat3(1.0, 1.0, 1.0, 0.0, -0.39465, 2.03211, 1.13983, -0.58060, 0.0) * yuv, 1.0);\n"
    "}\n";
const GLfloat kQuad[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

} // namespace

PlainI420Widget::~PlainI420Widget()
{
    makeCurrent();
    glDeleteTextures(3, m_textures);
    doneCurrent();
}

void PlainI420Widget::showFrame(const uchar *frame, int width, int height)
{
    m_frame = frame;
    m_width = width;
    m_height = height;
    update();
}

void PlainI420Widget::initializeGL()
{
    initializeOpenGLFunctions();
    m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
    m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
    // Takes effect at the link, so it comes first; paintGL feeds attribute 0.
    m_program.bindAttributeLocation("position", 0);
    m_program.link();
    glGenTextures(3, m_textures);
    for (GLuint texture : m_textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void PlainI420Widget::paintGL()
{
    if (!m_frame)
        return;
    const int sizes[3][2] = {{m_width, m_height}, {m_width / 2, m_height / 2}, {m_width / 2, m_height / 2}};
    const bool allocate = m_width != m_allocatedWidth || m_height != m_allocatedHeight;
    // Rows lie packed; the default alignment of 4 would read a 90-byte chroma row as 92.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const uchar *plane = m_frame;
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE0 + GLenum(i));
        glBindTexture(GL_TEXTURE_2D, m_textures[i]);
        if (allocate)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, sizes[i][0], sizes[i][1], 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                         plane);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, sizes[i][0], sizes[i][1], GL_LUMINANCE, GL_UNSIGNED_BYTE, plane);
        // For 640 x 360, U starts at byte 230,400 and V at 288,000.
        plane += size_t(sizes[i][0]) * size_t(sizes[i][1]);
    }
    m_allocatedWidth = m_width;
    m_allocatedHeight = m_height;
    m_program.bind();
    m_program.setUniformValue("planeY", 0);
    m_program.setUniformValue("planeU", 1);
    m_program.setUniformValue("planeV", 2);
    m_program.enableAttributeArray(0);
    m_program.setAttributeArray(0, GL_FLOAT, kQuad, 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_program.disableAttributeArray(0);
    m_program.release();
}
