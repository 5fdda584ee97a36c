#pragma once

#include "group/SpecialCourseSkin.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QWidget>

class AChatListWidget;
class AChatOperateWidget;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class IKWOHttpOperator;
class IKWONetworkCenter;
class IKWOResOperator;
class SpecialCourseCameraTile;
class SpecialCourseTeammateTile;
class VideoUser;

// The special-course side panel that a sit layout shows in place of its
// chat column: a tab bar over two pages, "视频交流" (the student's camera and
// the teammates) and "讨论区" (the room's chat with its own list and input
// bar, or the notice that nobody speaks during a replay). The two skins,
// NormalSpecialCourseWidget and SpecialCourseWidget, differ only in looks.
// Teammates' pictures are fetched into the resource folder ("resDir") under
// their names and shown in their tiles. Members are never owned.
class SpecialCoursePanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TeammateTiles = 4;

    ~SpecialCoursePanel() override;

    // Live: the local member goes to the camera tile, another to the first
    // free teammate tile (none free: not shown); null clears every tile.
    void setTeammateUser(VideoUser *user);
    // Replay: the tiles show the course's other members (the local student
    // is skipped), and the discussion page shows the notice instead of the
    // input bar for the rest of the panel's life.
    void setSpecialCourseStudentList(const QJsonArray &list);
    // Asks the teacher for the right to speak; the camera tile calls it.
    void requestAudio();

    // The discussion page's list and input bar, for the layout's chat logic.
    AChatListWidget *chatListWidget() const { return m_chatList; }
    AChatOperateWidget *chatOperateWidget() const { return m_chatInput; }

    QPushButton *videoTab() const { return m_videoTab; }
    QPushButton *chatTab() const { return m_chatTab; }
    // 0 video exchange, 1 discussion.
    int currentPage() const;
    QLabel *replayNotice() const { return m_replayNotice; }
    QWidget *chatBackground() const { return m_chatBackground; }
    // The page the teammate tiles go on and their grid (two by two).
    QWidget *videoPage() const { return m_videoPage; }
    QGridLayout *teammateGrid() const { return m_teammateGrid; }
    SpecialCourseCameraTile *cameraTile() const { return m_cameraTile; }
    // In grid order: row 0 column 0, row 0 column 1, row 1 column 0, row 1 column 1.
    const QList<SpecialCourseTeammateTile *> &teammateTiles() const { return m_teammateTiles; }
    int lastRequestId() const { return m_lastRequestId; }
    // Where a teammate's picture lies: the member picture of its
    // "qvzStudentId" (MemberPicture); empty without a resource folder or id.
    static QString avatarPath(const QString &studentId);

public slots:
    void videoBtnClicked();
    void chatBtnClicked();
    void slotDownloadFinished(bool bSucceed, QJsonObject info);
    void slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl);
    void slotHttpTimeOut(QString urlPath);
    void slotHttpRequestError(QString urlPath, int errCode, QString requestUrl);

signals:
    void signalShowToast(const QString &text);

protected:
    SpecialCoursePanel(const SpecialCourseSkin &skin, QWidget *parent);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTabBar(const SpecialCourseSkin &skin);
    QWidget *buildVideoPage(const SpecialCourseSkin &skin);
    QWidget *buildDiscussionPage(const SpecialCourseSkin &skin);
    // Shows the picture of the tile's student when it is on disk, else
    // fetches it.
    void showAvatar(SpecialCourseTeammateTile *tile, const QString &url);

    QButtonGroup *m_tabGroup = nullptr;
    QPushButton *m_videoTab = nullptr;
    QPushButton *m_chatTab = nullptr;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_videoPage = nullptr;
    QGridLayout *m_teammateGrid = nullptr;
    QWidget *m_chatBackground = nullptr;
    QLabel *m_replayNotice = nullptr;
    AChatListWidget *m_chatList = nullptr;
    AChatOperateWidget *m_chatInput = nullptr;
    SpecialCourseCameraTile *m_cameraTile = nullptr;
    QList<SpecialCourseTeammateTile *> m_teammateTiles;
    int m_lastRequestId = -1;
    IKWONetworkCenter *m_networkCenter = nullptr;
    IKWOHttpOperator *m_httpOperator = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
    // Pictures being fetched, so that one file is never written twice at once.
    QSet<QString> m_downloads;
};
