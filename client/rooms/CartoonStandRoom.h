#pragma once

#include "rooms/LiveRoomLayout.h"

#include <QPointer>
#include <QTimer>
#include <QVariantMap>

class AChatListWidget;
class AGroupListWidget;
class APkStartWidget;
class APkingWidget;
class GroupHandsUpWidget;
class KWOOpenGLWidget;
class QPropertyAnimation;

// The cartoon stand layout: the teacher's camera large in 16:9 with the
// chat over its lower right corner and the bottom bar over its bottom edge.
// A group class adds the strip of teammate tiles, the PK banner and score
// bar, and the hands-up and speaking panel for which the video slides aside
// (the row arrangement) until the panel's curtain closes.
class CartoonStandRoom : public LiveRoomLayout
{
    Q_OBJECT
public:
    explicit CartoonStandRoom(QWidget *parent = nullptr);

    // The lesson's settings ("userName", "userFlag", "bLivingStart",
    // "muteStatus", "isGroupRoom").
    void setData(const QJsonObject &settings) override;
    void resetRoom() override;
    QRect getVideoRect() const override;
    void setVideoUser(VideoUser *user) override;
    void setPlayer(QWidget *player);
    void receiveIMMsg(const QVariant &msg);
    void setChatEnabled(bool enable, bool announce);
    void setToolBarVisible(bool visible);

    void onHandsUp(bool show, bool handsUp, bool animate);
    void onSpeakingChanged(bool isStart, VideoUser *speaker, bool speakerChosen, bool endedByTutor);
    void setPkData(const QVariantMap &data);
    void updatePkScore(const QVariantMap &reply);
    void startPk();
    void addPkScore(const QVariantMap &score);
    // The height of the window's title bar over the top of the room: a
    // group class lays its strip, banner and score bar below it.
    void setTitleBand(int band);

    // Read by tests.
    KWOOpenGLWidget *teacherTile() const { return m_teacherTile; }
    QWidget *videoArea() const { return m_videoArea; }
    QWidget *videoContainer() const { return m_videoContainer; }
    QWidget *statusFrame() const { return m_statusFrame; }
    AGroupListWidget *groupList() const { return m_groupList; }
    GroupHandsUpWidget *handsUpPanel() const { return m_handsUpPanel; }
    AChatListWidget *chatList() const { return m_chatList; }
    APkStartWidget *pkBanner() const { return m_pkBanner; }
    APkingWidget *pkScoreBar() const { return m_pkScoreBar; }
    QPropertyAnimation *slideAnimation() const { return m_slideAnimation; }
    int speakMode() const { return m_speakMode; }
    bool isClosing() const { return m_closing; }
    bool isReopenPending() const { return m_reopenPending; }
    int pkRunning() const { return m_pkRunning; }
    bool isGroupRoom() const { return m_groupRoom; }
    VideoUser *localUser() const;
    // Runs from the end of one PK until the score bar gives way to the banner.
    QTimer *pkFinishTimer() { return &m_pkFinishTimer; }

    static constexpr int SlideMs = 500;
    static constexpr int PkFinishDelayMs = 2000;
    // Between the score bar's row and the video.
    static constexpr int BoardGap = 8;
    static constexpr int MinScoreBarWidth = 480;

signals:
    void signalShowReportWidget(QJsonObject info);
    // A tile's report reply said the login ended elsewhere.
    void signalUserKickOff(QString errorCode);

public slots:
    void slotSaveMarkImage(const QString &path) override;
    void slotShowToast(const QString &text);
    void slotAnimationFinished();
    void slotSpeakWidgetAnimationFinished();

protected:
    void applyStatus(int status) override;
    void delayedStep() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showStatusFrame(const QString &image, const QString &background);
    void layoutColumn(int w, int h);
    QRect layoutRow(int w, int h);
    void setSpeakMode(int mode, bool animate = false);
    // Sets the videos, the bar, the player and the chat list to vw x vh.
    void sizeVideo(int vw, int vh);
    // Column arrangement: the PK score bar while a PK runs, else the banner.
    void showPkWidgets();
    // The column arrangement with the group strip (the panel hidden).
    void backToColumn();
    void onSinglePkFinished();

    QPointer<VideoUser> m_localUser;
    KWOOpenGLWidget *m_teacherTile = nullptr;
    QWidget *m_videoContainer = nullptr;
    AGroupListWidget *m_groupList = nullptr;
    QWidget *m_statusFrame = nullptr;
    GroupHandsUpWidget *m_handsUpPanel = nullptr;
    int m_chatTopMargin = 8;
    int m_titleBand = 0;
    bool m_groupRoom = false;
    QWidget *m_videoArea = nullptr;
    AChatListWidget *m_chatList = nullptr;
    int m_speakMode = 0;
    QPropertyAnimation *m_slideAnimation = nullptr;
    bool m_handsUp = false;
    bool m_closing = false;
    bool m_reopenPending = false;
    APkStartWidget *m_pkBanner = nullptr;
    APkingWidget *m_pkScoreBar = nullptr;
    int m_pkRunning = 0;
    QTimer m_pkFinishTimer;
};
