#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;

// A notice over the replay's picture: an optional sign, a title and a hint
// on a dark rounded face. It lies in the middle of its area (the parent's,
// unless given) and lets the mouse through, so that a click on it reaches
// the picture.
class ReplayNotice : public QWidget
{
    Q_OBJECT
public:
    ReplayNotice(QWidget *parent, const QString &title, const QString &hint);

    // The part of the parent to lie in the middle of, asked again on each
    // resize of the parent.
    void setArea(std::function<QRect()> area) { m_area = std::move(area); }

    QLabel *titleLabel() const { return m_title; }
    QLabel *hintLabel() const { return m_hint; }

protected:
    // Shown raised in the middle of its area, or hidden.
    void setShown(bool shown);
    // A picture above the title.
    void setSign(const QPixmap &sign);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void centre();

    QLabel *m_sign = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
    std::function<QRect()> m_area;
};
