#pragma once

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class AChatBusiness;
class AChatListWidget;
class QLayout;
class QVBoxLayout;

// One layout of a room view (stand or sit, live or replay): it owns its chat
// logic, takes the lesson, is reset between lessons and tells where the
// courseware shows. Views of outside players that it lays over its videos
// stay theirs: the layout gives them back (without parent) when it goes.
class RoomLayout : public QWidget
{
    Q_OBJECT
public:
    ~RoomLayout() override;

    virtual void setData(const QJsonObject &lesson) = 0;
    virtual void resetRoom() = 0;
    virtual QRect getVideoRect() const = 0;

    AChatBusiness *chatBusiness() const { return m_chat; }

signals:
    void sigAddDot(const QString &et_event, const QString &value);
    void signalVideoSizeChanged();

protected:
    explicit RoomLayout(QWidget *parent);
    void paintEvent(QPaintEvent *event) override;

    // Tells that the video area changed, once the parts of the layout stand
    // where its size puts them: a pop-up placed by getVideoRect() in
    // answer then lies on the courseware as it is drawn.
    void videoSizeChanged();
    // Lays a player's view over host, sized like it (fixed or plain resize),
    // with mouse tracking, shown; remembers it for the hand-back.
    void adoptView(QWidget *view, QWidget *host, bool fixedSize);
    // The page of a sit layout: a column with back centred vertically, then
    // a 1 px grey line (normal skin) or 20 px (cartoon skin), then a column
    // with top over bottom (20 px apart in the cartoon skin). Page margins
    // are 0 (normal) or 20 (cartoon).
    void buildSitPage(QWidget *back, QWidget *top, QWidget *bottom, bool cartoon);
    // The normal skin's white chat panel: the list, 20 px, then a row with
    // the given widget and 10 px after it.
    static QWidget *makeChatPanel(QWidget *parent, AChatListWidget *list, QWidget *rowWidget);
    // The chat list that floats over a 16:9 video: 344 wide, no hover bar,
    // lines gather at the bottom.
    static AChatListWidget *makeChatList(QWidget *parent);
    // One cell of a grid on host holds `under` and, over it, a column with
    // the list in its lower right corner; returns that column (for margins).
    static QVBoxLayout *overlayChatList(QWidget *host, QLayout *under, AChatListWidget *list);
    // The cartoon skin's chat page: the list (side-panel type) 16 px inside
    // a rounded translucent card "chatBG", then 12 px, then the given widget.
    static QWidget *makeCartoonChatPage(QWidget *parent, AChatListWidget *list, QWidget *below);
    // The lesson's own user id and name, as the chat logic takes them.
    static QString ownUserId(const QJsonObject &lesson);
    static QString ownName(const QJsonObject &lesson);
    // The chat logic's discussion state from the lesson's mute flag.
    void applyMuteStatus(const QJsonObject &lesson);

    AChatBusiness *m_chat = nullptr;

private:
    QList<QPointer<QWidget>> m_adoptedViews;
};
