#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QSize>
#include <QVariantMap>

class ABorderLabel;
class ACenterProgressBar;
class AImageButton;
class ATalkListWidget;
class AVoiceInputWidget;
class QGridLayout;
class QLabel;
class QTimer;
class QVBoxLayout;

// The reading page of a voice talk: the dialogue on a screen picture, the
// record button and the countdown of the student's turn. A turn gives the
// student 10 s to press the microphone (a warning 5 s before the end, then
// the line is skipped); the start and the end of each own reading go out
// as sigStartRecord and sigStopRecord. After the talk an overlay shows the
// average score and the list may be scrolled for review.
class AVoiceTalkPage : public ABaseStyleWidget
{
    Q_OBJECT
public:
    explicit AVoiceTalkPage(QWidget *parent = nullptr);
    ~AVoiceTalkPage() override;

    void setTopic(const QVariantMap &topic);
    void recSource(const QString &source, const QString &id);
    void recOtherAudio(bool enableAudio);
    void talkItemChanged(const QVariantMap &change);
    void startNextTalk(bool isJumpOther);
    // The reading of the line began and failed: the line is saved already,
    // so the page ends the reading without a stop of its own.
    void readingFailed(const QString &sentenceId);
    void setScore(int score);
    void showAnswered();
    void enableReview();

    ATalkListWidget *talkList() const { return m_list; }
    AVoiceInputWidget *voiceInput() const { return m_voiceInput; }
    ACenterProgressBar *countdownBar() const { return m_countdownBar; }
    QTimer *countdownTimer() const { return m_countdownTimer; }
    AImageButton *closeButton() const { return m_closeButton; }
    QWidget *answeredOverlay() const { return m_answered; }
    QLabel *scoreLabel() const { return m_scoreLabel; }
    QWidget *bottomMask() const { return m_bottomMask; }
    QWidget *topMask() const;
    float scale() const { return m_scale; }
    QVariantMap readInfo() const { return m_readInfo; }
    // Runs one countdown step now (the 40 ms timer's work).
    void countdownTick();
    // The page takes whatever size its room gives it and scales its parts to
    // it, so the parts' sizes set no minimum.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

signals:
    void sigCloseButtonClicked();
    void sigStartRecord(QVariantMap mapInfo, bool bEnd);
    void sigStopRecord(bool bEnd, QVariantMap mapInfo);
    void sigToastTip(QString strTipText);

public slots:
    void slotTurnIRead(QVariantMap mapReadInfo);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void initUI();
    void initConnect();
    QWidget *buildAnswered();
    void onRecordStarted();
    void onRecordStopped();

    ABorderLabel *m_top = nullptr;
    ABorderLabel *m_left = nullptr;
    ABorderLabel *m_right = nullptr;
    ABorderLabel *m_screen = nullptr;
    QSize m_screenDesign;
    QSize m_topDesign;
    ATalkListWidget *m_list = nullptr;
    QGridLayout *m_screenLayout = nullptr;
    AImageButton *m_closeButton = nullptr;
    AVoiceInputWidget *m_voiceInput = nullptr;
    ACenterProgressBar *m_countdownBar = nullptr;
    QTimer *m_countdownTimer = nullptr;
    float m_scale = 1.0f;
    QVBoxLayout *m_listBox = nullptr;
    QWidget *m_bottomMask = nullptr;
    QVariantMap m_readInfo;
    ABorderLabel *m_topMask = nullptr;
    QWidget *m_answered = nullptr;
    QLabel *m_scoreLabel = nullptr;
};
