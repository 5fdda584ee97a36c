#pragma once

#include <trellis/ABaseStyleWidget.h>

#include <QTimer>

class APngAnimationLabel;
class ARoundProcessor;
class QStackedWidget;

// The record button of a voice-talk turn: a microphone the student clicks to
// start and stop, a sound wave, and a ring that counts the recording time up
// to the longest recording.
class AVoiceInputWidget : public ABaseStyleWidget
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 40;
    static constexpr int RingWidth = 5;
    static constexpr int RingGap = 3;
    static constexpr int BottomMargin = 52;

    explicit AVoiceInputWidget(QWidget *parent = nullptr);

    // The longest recording: the ring's range is 0 .. ms.
    void setDuration(int ms);
    // Not recording, ring empty.
    void resetData();
    void startMicAnimation();

    bool isRecording() const { return m_recording; }
    APngAnimationLabel *micLabel() const { return m_micLabel; }
    APngAnimationLabel *soundWaveLabel() const { return m_soundWaveLabel; }
    ARoundProcessor *ring() const { return m_ring; }
    // How far above the widget's bottom the ring reaches.
    int ringTop() const;
    QTimer *timer() { return &m_timer; }

signals:
    void sigStartRecord();
    void sigStopRecord();

private:
    void initUI();
    void initConnect();
    void onMicClicked();
    void onTick();
    void stopCounting();

    APngAnimationLabel *m_soundWaveLabel;
    APngAnimationLabel *m_micLabel;
    QStackedWidget *m_tipStack;
    APngAnimationLabel *m_tipLabel;
    APngAnimationLabel *m_tipReverseLabel;
    ARoundProcessor *m_ring;
    QTimer m_timer;
    bool m_recording = false;
};
