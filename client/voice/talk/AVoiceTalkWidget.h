#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>

class ALoadingPage;
class AVoiceTalkController;
class AVoiceTalkPage;
class AVoiceTalkResultPage;
class QStackedWidget;

// The voice talk popup over the room's content area: a loading page until
// the topic comes, the reading page during the talk, the result page at its
// end, then the reading page again in its answered state. It follows the
// controller's signals and hands it the start and the end of each reading.
class AVoiceTalkWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit AVoiceTalkWidget(QWidget *parent = nullptr);

    // Not owned; each signal is connected once however often this is called.
    void setController(AVoiceTalkController *controller);
    // Shows a talk that was already finished: the reading page answered.
    void setVoiceTalkResult(const QJsonObject &data);

    QStackedWidget *pageStack() const { return m_stack; }
    AVoiceTalkPage *readingPage() const { return m_readingPage; }
    ALoadingPage *loadingPage() const { return m_loadingPage; }
    AVoiceTalkResultPage *resultPage() const { return m_resultPage; }
    bool isFinished() const { return m_finished; }

signals:
    void sigToastTip(QString strTipText);
    void sigCloseWidget(bool isExit);
    void sigVoiceTalkFinished();

private slots:
    void slotRecVoiceTalkTopic(QJsonObject data);
    void slotRecSource(QString source, QString id);
    void slotStartNextTalk(bool isJumpOther);
    void slotRecOtherAudio(bool enableAudio);
    void slotRecResultInfo(QJsonObject info);
    void slotStartRecord(QVariantMap mapInfo, bool bEnd);
    void slotStopRecord(bool bEnd, QVariantMap mapInfo);
    void slotTalkItemChanged(QVariantMap mapItem);
    void slotReadingFailed(QString sentenceId);
    void slotResultCloseWidget(bool isExit = true);
    void slotCloseWidget();

private:
    void initConnect();

    QStackedWidget *m_stack = nullptr;
    AVoiceTalkPage *m_readingPage = nullptr;
    ALoadingPage *m_loadingPage = nullptr;
    AVoiceTalkResultPage *m_resultPage = nullptr;
    QPointer<AVoiceTalkController> m_controller;
    bool m_finished = false;
};
