#pragma once

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

// The reference of the tile benchmark: a plain QOpenGLWidget that shows
// I420 frames with the least work, keeping the caller's pointer (the frames
// outlive it) and uploading the three planes into textures allocated once
// for the frame's size, drawn through a YUV to RGB shader.
class PlainI420Widget : public QOpenGLWidget, protected QOpenGLFunctions
{
public:
    using QOpenGLWidget::QOpenGLWidget;
    ~PlainI420Widget() override;

    // Shows the frame at the next paint; it must stay valid until then.
    void showFrame(const uchar *frame, int width, int height);
    bool hasFrame() const { return m_frame != nullptr; }

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    QOpenGLShaderProgram m_program;
    GLuint m_textures[3] = {0, 0, 0};
    const uchar *m_frame = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_allocatedWidth = 0;
    int m_allocatedHeight = 0;
};
