#pragma once

#include <QWidget>

class QFrame;
class QVBoxLayout;

// The clickable frame of a course card: a rounded white card whose
// background changes on hover and press and that emits clicked() on every
// mouse release. The content is one widget handed over by the subclass.
class CourseCardBaseWidget : public QWidget
{
    Q_OBJECT
public:
    enum class Look { Normal, Hover, Pressed };

    explicit CourseCardBaseWidget(QWidget *parent = nullptr);

    // Installs the content widget once; later calls and null are ignored.
    void setCenterWidget(QWidget *widget);
    QWidget *centerWidget() const { return m_center; }
    QFrame *shadowFrame() const { return m_shadowFrame; }

    static QString shadowFrameStyle(Look look);
    static QString centerStyle(Look look);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyLook(Look look);

    QFrame *m_shadowFrame = nullptr;
    QVBoxLayout *m_frameLayout = nullptr;
    QWidget *m_center = nullptr;
};
