#pragma once

#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;

// The notice over a replay that played to its end: says so, and how to play
// the lesson again. It lies in the middle of its area (the parent's, unless
// given) and lets the mouse through, so that a click on it plays again like
// one on the picture.
class ReplayEndNotice : public QWidget
{
    Q_OBJECT
public:
    explicit ReplayEndNotice(QWidget *parent);

    // The part of the parent to lie in the middle of, asked again on each
    // resize of the parent.
    void setArea(std::function<QRect()> area) { m_area = std::move(area); }

    QLabel *titleLabel() const { return m_title; }
    QLabel *hintLabel() const { return m_hint; }

public slots:
    // Shown (raised, in the middle) at the end; hidden when it plays again.
    void setEnded(bool ended);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void centre();

    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
    std::function<QRect()> m_area;
};
