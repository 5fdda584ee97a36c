#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QTimer>

class ATriangleWidget;
class QLabel;

// A dark speech bubble with a triangular pointer under it that hides itself
// three seconds after the last showToolTip.
class AToolTipWithTriangle : public ABaseStyleWidget
{
    Q_OBJECT
    Q_PROPERTY(float scaleFactor READ scaleFactor WRITE setScaleFactor)
public:
    static constexpr int DefaultHideMs = 3000;

    explicit AToolTipWithTriangle(QWidget *parent = nullptr);

    void showToolTip(const QString &text);
    void setText(const QString &text);
    QString text() const;
    // Tip of the pointer in the bubble's coordinates.
    QPoint arrowTip() const;

    float scaleFactor() const override;
    void setScaleFactor(float factor) override;

    QLabel *textLabel() const { return m_label; }
    ATriangleWidget *pointer() const { return m_pointer; }
    QTimer *hideTimer() const { return m_hideTimer; }

public slots:
    void slotHideToolTimerOut();

private:
    QTimer *m_hideTimer;
    QLabel *m_label;
    ATriangleWidget *m_pointer;
    float m_scaleFactor = 0;
};
