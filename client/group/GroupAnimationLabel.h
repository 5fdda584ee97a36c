#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;

// The round photo of a group member: the picture cut to a disc over a
// coloured ring, grey until a photo is given.
class GroupAnimationLabel : public QWidget
{
    Q_OBJECT
public:
    explicit GroupAnimationLabel(QWidget *parent = nullptr);

    void setColor(const QString &color);
    void setMargin(int margin);
    void setRadius(double radius);
    void setPhoto(const QPixmap &photo);

    QPixmap photo() const { return m_photo; }
    QLabel *head() const { return m_head; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void resizeToFit();
    void redraw();

    double m_radius = 62.0;
    int m_margin = 10;
    QPixmap m_photo;
    QWidget *m_ring;
    QLabel *m_head;
};
