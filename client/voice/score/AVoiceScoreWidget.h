#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QPoint>
#include <QVariantMap>

class AGoldAddWidget;
class APngAnimationLabel;
class AScoreEncourageWidget;
class AVoiceScoreDataController;
class QPropertyAnimation;
class QStackedWidget;

// The voice score strip along the bottom of the classroom or replay window:
// a microphone and a sound wave while the student reads aloud, hints when
// nothing is heard, then a praise or come-on animation with the score, a
// comment and the gold. It owns the controller that records, uploads and
// saves, and gives the student three recordings in all.
class AVoiceScoreWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    static constexpr int kAttempts = 3;

    explicit AVoiceScoreWidget(QWidget *parent = nullptr);

    void requestInteractDetail(const QVariantMap &data);
    // 1: the normal pictures in place of the cartoon ones.
    void setNormalStyle(int style);
    void setReplayNormalStyle(int style);

    AVoiceScoreDataController *controller() const { return m_controller; }
    int attemptsLeft() const { return m_attemptsLeft; }
    QVariantMap result() const { return m_result; }
    QStackedWidget *pageStack() const { return m_pageStack; }
    QStackedWidget *tipStack() const { return m_tipStack; }
    APngAnimationLabel *soundWaveLabel() const { return m_soundWaveLabel; }
    APngAnimationLabel *micLabel() const { return m_micLabel; }
    APngAnimationLabel *tipLabel() const { return m_tipLabel; }
    APngAnimationLabel *resultLabel() const { return m_resultLabel; }
    AScoreEncourageWidget *encourageWidget() const { return m_encourage; }
    AGoldAddWidget *goldPopup() const { return m_gold; }
    // The picture file last loaded into a label (its "imageDir:" name).
    static QString pictureOf(const APngAnimationLabel *label);
    // Scales every wait and animation of the popup (1 = as designed).
    void setTimeScale(double scale);

signals:
    void sigToastTip(QString strToast);
    void sigGoldPosAnimationFinihsed(QPoint ptGold, int nGoldNum);
    void signalCompleteAnswer(bool isComplete);

public slots:
    void sltVADResult(int vad_status, int sound_intensity, int sound_db);
    void sltRecordError(int type, QString error);
    void showTryAgainPage();
    void voiceScoreWidgetClose(bool isComplete);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initUI();
    QWidget *initRecordPage();
    QWidget *initResultPage();
    void initConnect();
    void onVoiceResult(const QVariantMap &data);
    void showScore();
    void showTryAgainText();
    void showGold();
    void tryAgain();
    void loadResultMovie(const char *file);
    void later(int ms, void (AVoiceScoreWidget::*step)());
    int scaled(int ms) const;

    QStackedWidget *m_pageStack;
    APngAnimationLabel *m_soundWaveLabel;
    QStackedWidget *m_tipStack;
    APngAnimationLabel *m_tipLabel;
    APngAnimationLabel *m_tipReverseLabel;
    APngAnimationLabel *m_resultLabel;
    AScoreEncourageWidget *m_encourage;
    AGoldAddWidget *m_gold;
    bool m_firstShow = true;
    bool m_recordStarted = false;
    QPropertyAnimation *m_goldSlide;
    QPropertyAnimation *m_goldFade;
    APngAnimationLabel *m_micLabel;
    AVoiceScoreDataController *m_controller;
    QVariantMap m_result;
    int m_attemptsLeft = kAttempts;
    QWidget *m_resultPage;
    double m_timeScale = 1.0;
};
