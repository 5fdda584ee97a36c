#pragma once

#include "services/KWORequestsUnderWay.h"

#include <QJsonObject>
#include <QString>
#include <QTimer>
#include <QWidget>

class AChatOperateWidget;
class AToolTipWithTriangle;
class IKWOHttpOperator;
class IKWONetworkCenter;
class IKWOResOperator;
class LivingVolume;
class PopupBtn;
class QGraphicsOpacityEffect;
class QPushButton;

// The control bar over the lower edge of a live room's main video: the
// playback volume with its slider popup, and the mark button with which the
// student marks the current moment for the replay. A marking takes the
// picture of the main video (the room layout writes it on
// signalSaveMarkImage), uploads it and records the marker with the server's
// time on the school API. Failures end in a tip at the mark button.
// GUI thread only; every connection to the bridge and the operators exists
// only while a marking waits for it.
class LivingRoomBottomWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ClickLockMs = 5000;
    static const char *const MarkerPath;

    explicit LivingRoomBottomWidget(QWidget *parent = nullptr);

    // Builds the widgets; the sit layouts pass true, the stand layouts false.
    void setupUi(bool isSit);
    // The mark function switched on (bar opaque, first-time tip) or off.
    void setMarkEnabled(bool enabled);
    // The stand layouts' chat input bar; null in the sit layouts.
    AChatOperateWidget *getChatOperateWidget() const { return m_chatOperate; }

    PopupBtn *volumeButton() const { return m_volumeBtn; }
    QPushButton *markButton() const { return m_markBtn; }
    AToolTipWithTriangle *markTip() const { return m_markTip; }
    LivingVolume *volumePopup() const { return m_volume; }
    QTimer *clickTimer() { return &m_clickTimer; }
    bool isUploading() const { return m_uploading; }
    double barOpacity() const;
    // The operator that saves the marker; the network centre's unless set.
    // Not owned.
    void setHttpOperator(IKWOHttpOperator *httpOperator) { m_http.setOperator(httpOperator); }

signals:
    void sigAddDot(QString et_event, QString value);
    // Asks the room layout to write its main video's picture to path before
    // it returns.
    void signalSaveMarkImage(QString path);

public slots:
    void slotBtnClicked(bool checked);
    void slotChangeVolume();
    void onVolumeChanged(int volume);
    void slotReceiveSDKTime(QString times);
    void slotUploadFinished(bool bSucceed, QJsonObject jsonInfo);
    // The answer to the bar's own marker save, and its failure; the first
    // of them ends the save.
    void slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj);
    void slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status);
    void slotMrakClickTimerOut();

private:
    bool checkMarkAllowed();
    bool hasShownMarkTip();
    void showMarkTip(const QString &text);
    void markFinished(bool success, const QString &text);
    void saveMarkHttp(const QString &imageUrl, const QString &markerTimePoint);
    void setBarOpacity(double opacity);
    static QString settingsPath();

    PopupBtn *m_volumeBtn = nullptr;
    QPushButton *m_markBtn = nullptr;
    AToolTipWithTriangle *m_markTip = nullptr;
    LivingVolume *m_volume = nullptr;
    IKWONetworkCenter *m_center = nullptr;
    IKWOResOperator *m_resOperator = nullptr;
    KWORequestsUnderWay m_http{nullptr, nullptr};
    bool m_uploading = false;
    bool m_mayClick = true;
    QTimer m_clickTimer;
    QString m_imagePath;
    QString m_markerTime;
    bool m_tipHandled = false;
    AChatOperateWidget *m_chatOperate = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    // The volume and mark buttons' backing, which fades while the tools hide.
    QWidget *m_tools = nullptr;
};
