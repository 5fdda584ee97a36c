#pragma once

#include <QWidget>

// A painted slider from 0 to 100 (the speaker volume); a click sets it.
class voiceProcessor : public QWidget
{
    Q_OBJECT
public:
    explicit voiceProcessor(QWidget *parent = nullptr);

    void setValue(int value);
    int value() const { return m_value; }
    QSize sizeHint() const override { return QSize(100, 20); }
    // The value under the mouse at x.
    int valueAt(int x) const;

signals:
    void clicked(int progress);
    void tracking(int progress, QPoint pos);
    void focused(bool yes);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_maximum = 100;
    int m_value = 0;
    bool m_hovered = false;
    bool m_pressed = false;
};
