#pragma once

#include "trellis/trellis_global.h"

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QVariant>

class QPropertyAnimation;

// Base of the styled widgets: a dialog that, given a parent, lives as a plain
// child widget. It paints its style sheet (class selector or object name),
// offers the animatable "widgetFixedSize" property, a scale factor, one
// caller value and a slide-in appearance.
class TRELLIS_EXPORT ABaseStyleWidget : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QSize widgetFixedSize READ widgetFixedSize WRITE setWidgetFixedSize)
public:
    // Where the widget slides in from when it appears.
    enum Appear_Direction {
        Appear_None = 0, // shows at once
        Appear_FromLeft = 1,
        Appear_FromRight = 2,
        Appear_FromBottom = 3,
        Appear_FromTop = 4
    };
    Q_ENUM(Appear_Direction)

    explicit ABaseStyleWidget(QWidget *parent = nullptr);
    ~ABaseStyleWidget() override;

    virtual float scaleFactor() const;
    virtual void setScaleFactor(float factor);

    QSize widgetFixedSize() const { return size(); }
    void setWidgetFixedSize(const QSize &size) { setFixedSize(size); }

    void setUserData(const QVariant &data) { m_userData = data; }
    QVariant userData() const { return m_userData; }

    // Shows the widget sliding in from the given side to where it stands.
    void appear(Appear_Direction direction = Appear_None);
    // Hides the widget (stops a running appearance first).
    void disappear();
    // Length of the appearance in ms (default 240).
    void setAppearDuration(int ms) { m_appearDuration = ms; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    float m_scaleFactor = 1.0f;
    QVariant m_userData;
    int m_appearDuration = 240;
    QPointer<QPropertyAnimation> m_appearAnimation;
};
