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

    // The gold icon's centre in global screen coordinates: where flying gold
    // lands.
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
