#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QSet>

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class IKWOHttpOperator;
class KWOOpenGLWidget;
class LikeAnimation;
class QLabel;
class QPushButton;
class QTimer;
class VideoUser;

// One tile of the group strip in the cartoon stand layout: a member's name,
// camera or group logo, presence text, microphone, raised hand, likes and
// answer combo. A click offers "看ta"/"举报" on a teammate's tile and the
// camera switch on the student's own tile; a report goes through two school
// API requests and ends in signalShowReportWidget. Every tile hears every
// reply of the shared HTTP operator and takes only the answers and failures
// of its own requests, by their ids. The member is not owned: a member
// deleted while bound empties the tile.
class AGroupItemWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AGroupItemWidget(QWidget *parent = nullptr);
    ~AGroupItemWidget() override;

    // Binds the tile to a member (not owned), or empties it with null.
    void setVideoUser(VideoUser *user);
    VideoUser *videoUser() const;
    void setHandupVisible(bool visible);
    // The student's own tile: the own video while it is enabled and watched.
    void refreshLocalVideo();

    void httpCheckReportStudent();
    void httpGetReportType();

    // Moves the report requests to another operator (not owned); tests use it.
    void setHttpOperator(IKWOHttpOperator *httpOperator) { m_http.setOperator(httpOperator); }
    // The clock of the camera time (milliseconds since the epoch); tests use it.
    void setClock(std::function<qint64()> clock);

    // Read by tests.
    QLabel *statusLabel() const { return m_statusLabel; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *comboLabel() const { return m_comboLabel; }
    QLabel *audioLabel() const { return m_audioLabel; }
    QLabel *handupLabel() const { return m_handupLabel; }
    QWidget *maskWidget() const { return m_maskWidget; }
    QWidget *mainVideoWidget() const { return m_mainVideoWidget; }
    QWidget *statusBackWidget() const { return m_statusBackWidget; }
    KWOOpenGLWidget *videoTile() const { return m_videoTile; }
    QPushButton *cameraButton() const { return m_cameraBtn; }
    QPushButton *lookButton() const { return m_lookBtn; }
    QPushButton *reportButton() const { return m_reportBtn; }
    LikeAnimation *likeAnimation() const { return m_likeAnimation; }
    QTimer *audioTimer() const { return m_audioTimer; }
    QTimer *reportTimer() const { return m_reportTimer; }
    int audioFrame() const { return m_audioFrame; }
    bool isReportCheckPending() const { return !m_reportChecks.isEmpty(); }
    bool isReportTypePending() const { return !m_reportTypes.isEmpty(); }

signals:
    void sigAddDot(QString et_event, QString value);
    void signalUserKickOff(QString errorCode);
    void signalShowReportWidget(QJsonObject info);
    void signalShowToast(QString text);

public slots:
    void slotUserStateChanged(bool isOnline);
    void slotAudioStateChanged(bool enableAudio, bool bTeacher = true);
    void slotVideoStateChanged(bool enableVideo);
    void slotSpeakingStateChanged(bool isStart);
    void slotOnReceiveUserLike();
    void slotStudentHandup(bool isShow);
    void slotTutorVideoStateChanged(bool enable);
    void slotComboChanged(int combo);
    void slotAudioTimerOut();
    void slotReportTimerOut();
    void slotBtnClicked(bool checked);
    // The answers to the tile's own report checks and type requests, and
    // their failures (not shown to the student).
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildTree();
    void setVideoShown(bool shown);
    void updateAudioIcon();
    void setAudioImage(const QString &image);
    void showToast(const QString &text);
    // The empty tile ("待加入"), also when the bound member goes away.
    void showEmpty();
    void hideMask();

    // The tile's own report checks and type requests, and the ids of each
    // kind under way.
    KWORequestsUnderWay m_http;
    QSet<int> m_reportChecks;
    QSet<int> m_reportTypes;
    // The member the report was asked for: it opens only while he is still
    // on the tile.
    QPointer<VideoUser> m_reported;
    QPointer<VideoUser> m_user;
    QTimer *m_audioTimer = nullptr;
    QTimer *m_reportTimer = nullptr;
    QWidget *m_statusBackWidget = nullptr;
    KWOOpenGLWidget *m_videoTile = nullptr;
    QWidget *m_videoFrame = nullptr;
    QWidget *m_mainVideoWidget = nullptr;
    QWidget *m_layoutWidget = nullptr;
    QWidget *m_maskWidget = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_comboLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_handupLabel = nullptr;
    LikeAnimation *m_likeAnimation = nullptr;
    QLabel *m_audioLabel = nullptr;
    QPushButton *m_cameraBtn = nullptr;
    QPushButton *m_lookBtn = nullptr;
    QPushButton *m_reportBtn = nullptr;
    int m_audioFrame = 0;
    qint64 m_bindTime = 0;
    std::function<qint64()> m_clock;
};
