#pragma once

#include <QJsonObject>
#include <QRect>
#include <QVariant>
#include <QWidget>

class QStackedWidget;
class RoomLayout;

// A room view made of a stand layout (16:9, page 0) and a sit layout (4:3,
// page 1), chosen by the lesson's "roomType" (0 stand, other sit). The
// window calls only the view, which acts on the layout in use.
class RoomStack : public QWidget
{
    Q_OBJECT
public:
    void setData(const QJsonObject &lesson);
    void resetRoom();
    QRect getVideoRect() const;
    // A replayed chat message (a CMessageInfo) for the layout in use.
    void onUpdateIM(const QVariant &message);
    // Empties the chat list of the layout in use.
    void onCleanIM();

    bool isSit() const { return m_isSit; }
    QStackedWidget *stack() const { return m_stack; }
    RoomLayout *current() const;

signals:
    void sigAddDot(const QString &et_event, const QString &value);
    void signalVideoSizeChanged();

protected:
    // name: object name and the tag of its log lines.
    RoomStack(const QString &name, const QSize &initialSize, QWidget *parent);
    // Gives a layout the whole text of an installation style sheet, when
    // the file opens.
    static void applyStyleFile(QWidget *layout, const QString &path);
    // Puts the two layouts into the stack (stand first); called once.
    void setLayouts(RoomLayout *stand, RoomLayout *sit);
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    RoomLayout *m_stand = nullptr;
    RoomLayout *m_sit = nullptr;

private:
    QString m_name;
    QStackedWidget *m_stack = nullptr;
    bool m_isSit = false;
};
