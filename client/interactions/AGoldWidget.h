#pragma once

#include <QTimer>
#include <QWidget>

class ABorderLabel;
class QLabel;

// The lesson's gold total in the classroom title bar: a gold icon and the
// number of the application property "lessonGoldNum", followed every two
// seconds (the interactions raise it; this widget only reads it).
class AGoldWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int RefreshMs = 2000;

    explicit AGoldWidget(QWidget *parent = nullptr);

    // Where flying gold lands, in global screen coordinates: the icon's
    // top-left corner less half its size, so that a diamond of about twice
    // the icon's size, placed there by its top-left corner, covers the icon.
    QPoint goldIconPos() const;

    QLabel *numberLabel() const { return m_number; }
    ABorderLabel *goldIcon() const { return m_icon; }
    QTimer *refreshTimer() { return &m_timer; }

public slots:
    void onTimeOut();

private:
    ABorderLabel *m_icon;
    QLabel *m_number;
    QTimer m_timer;
};
