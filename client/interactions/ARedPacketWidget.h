/*
 * Holds the state of one red packet's run and the signals that report it outward. The owner sets
 * the play type, then calls startAnimation(); from there timers, movies and animations call the
 * private slots in turn. The flags are not reset, so another packet needs a new overlay.
 */
#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QTimer>

class APngAnimationLabel;
class ARedPacketDataController;
class QLabel;
class QPropertyAnimation;
class QStackedWidget;

// The red-packet overlay: a count-down movie, then 8 seconds in which the
// packet can be clicked (a combo counter counts), then the clicks go to the
// school API; the packet opens on the gold earned, or on "已经领过啦", which
// shows for 5 seconds before the overlay closes. One overlay serves one packet
// and takes the first outcome only.
class ARedPacketWidget : public ABaseStyleWidget
{
    Q_OBJECT
    Q_PROPERTY(float scaleFactor READ scaleFactor WRITE setScaleFactor)
public:
    static constexpr int CountdownSeconds = 8;
    // The seconds left are counted in ticks, so a shorter tick interval shortens the whole
    // clicking time.
    static constexpr int TickMs = 1000;
    static constexpr int ResultShowMs = 5000;
    static constexpr int FadeTickMs = 100;

    explicit ARedPacketWidget(QWidget *parent = nullptr);

    // Read when the clicking time ends, for both the event code and the request, so it must be set
    // before then.
    void setPlayType(int playType) { m_playType = playType; }
    int playType() const { return m_playType; }
    void startAnimation(bool opened);
    void queryGoldStatus();

    // The scale that m_pulse animates by the property's name; it sizes only the combo texts.
    float scaleFactor() const override { return m_scale; }
    void setScaleFactor(float factor) override;

    // Shorter waits for tests; the defaults are the values above.
    void setTickInterval(int ms) { m_countdown.setInterval(ms); }
    // Also the value that afterGoldAppear carries.
    void setResultShowTime(int ms) { m_resultShowMs = ms; }
    int resultShowTime() const { return m_resultShowMs; }

    ARedPacketDataController *dataController() const { return m_controller; }
    APngAnimationLabel *countdownMovie() const { return m_countdownMovie; }
    APngAnimationLabel *packetMovie() const { return m_packetMovie; }
    APngAnimationLabel *openingMovie() const { return m_openMovie; }
    QLabel *promptLabel() const { return m_prompt; }
    QLabel *countdownLabel() const { return m_countdownLabel; }
    QLabel *comboCountLabel() const { return m_comboCount; }
    QLabel *comboWordLabel() const { return m_comboWord; }
    QWidget *comboRow() const { return m_comboRow; }
    QStackedWidget *resultStack() const { return m_result; }
    QLabel *goldLabel() const { return m_goldNumber; }
    int clickCount() const { return m_clicks; }
    int secondsLeft() const { return m_secondsLeft; }
    // True only while clicks count: not during the count-down movie, nor while the answer is
    // awaited.
    bool isCountingDown() const { return m_countdown.isActive(); }

public slots:
    // Takes the controller's answer. Calls after the first have no effect.
    void onGetRedPacketFinished(bool bSuccess, int nGoldNum);

signals:
    void sigAddDot(QString et_event, QString value);
    void signalUserKickOff(QString errorCode);
    void signalClose();
    void sigGoldIsGet(bool bGet);
    // Sent right after signalClose, with the time the result was shown.
    void afterGoldAppear(int nMilliSecond);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *buildOpeningMovie();
    void onCountdownFinished();
    void onPacketClicked();
    void onTick();
    void onShrinkFinished();
    void onFadeTick();
    void onHopFinished();
    void onOpeningFinished();
    void sendDot();

    // Falls by one per tick and reaches 0 when the clicks are sent.
    int m_secondsLeft = CountdownSeconds;
    int m_clicks = 0;
    int m_playType = 1;
    // Stays false in a replay, which selects the "已经领过啦" page.
    bool m_success = false;
    int m_gold = 0;
    // Guards the one reading of the prompt's resting place in showEvent().
    bool m_firstShow = true;
    // Set by the first answer, or at once by a replay.
    bool m_outcomeTaken = false;
    bool m_resultShown = false;
    QTimer m_countdown;
    QTimer m_fade;
    // Kept between ticks, so a fade in goes on from where the fade out ended.
    double m_promptOpacity = 1.0;
    int m_fadeDirection = 0; // 0 fading out, 1 fading in
    float m_scale = 1.0f;
    int m_resultShowMs = ResultShowMs;

    // A child of the overlay, deleted with it.
    ARedPacketDataController *m_controller;
    APngAnimationLabel *m_openMovie = nullptr;
    APngAnimationLabel *m_countdownMovie = nullptr;
    APngAnimationLabel *m_packetMovie = nullptr;
    QWidget *m_comboRow = nullptr;
    QLabel *m_comboCount = nullptr;
    QLabel *m_comboWord = nullptr;
    QStackedWidget *m_result = nullptr;
    QLabel *m_goldNumber = nullptr;
    QLabel *m_prompt = nullptr;
    QLabel *m_countdownLabel = nullptr;
    QPropertyAnimation *m_shrink = nullptr;
    QPropertyAnimation *m_hop = nullptr;
    QPropertyAnimation *m_drop = nullptr;
    QPropertyAnimation *m_pulse = nullptr;
};
