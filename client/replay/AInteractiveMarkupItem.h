#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;

// One entry of the replay's marker panel: a student's mark (a moment with a
// picture) or a classroom interaction of the lesson. A click reports the
// position to seek to, in seconds.
class AInteractiveMarkupItem : public QWidget
{
    Q_OBJECT
public:
    explicit AInteractiveMarkupItem(QWidget *parent = nullptr);

    // Item JSON: "contentType" (0 mark, else the interaction's classroom
    // code), "time", "num", "livingRoomType" (the 16:9 flag), "seekTime"
    // (mark: milliseconds as text; interaction: seconds).
    void setData(const QJsonObject &item);

    int seekTime() const { return m_seekTime; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *timeLabel() const { return m_time; }

    // The background of a kind of item; empty for a kind the panel does not know.
    static QString kindStyle(int contentType, bool wide);
    // The title of a kind of item; empty for a kind the panel does not know.
    static QString kindTitle(int contentType);
    // A mark's moment (milliseconds) as "hh:mm:ss", or "mm:ss" below an hour;
    // whole days are left out.
    static QString markTimeText(qint64 milliseconds);

signals:
    void clicked(int seekTime);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void initUi(bool wide, int contentType, const QString &timeText, const QString &num);

    int m_seekTime = 0;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_time = nullptr;
};
