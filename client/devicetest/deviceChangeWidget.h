#pragma once

#include <QMap>
#include <QWidget>

class DeviceTestResult;
class QPushButton;
class QStackedWidget;
class VoiceProgressBar;
class deviceComobox;
class voiceProcessor;

// The body of the device test window: start, camera, speaker, microphone,
// success and fail pages. Devices are reached through the SDK bridge; the
// chosen ones are kept in the program settings (Device/CameraId,
// Device/PlaybackId, Device/MicId).
//
// Its members are defined in deviceChangeWidget.cpp (the tests' steps,
// answers and device choices) and in deviceChangeWidgetPages.cpp (the six
// pages, built once with the widget).
class deviceChangeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit deviceChangeWidget(QWidget *parent = nullptr);
    ~deviceChangeWidget() override;

    // What tests look at.
    QStackedWidget *pages() const { return m_stack; }
    deviceComobox *cameraBox() const { return m_cameraBox; }
    deviceComobox *speakerBox() const { return m_speakerBox; }
    deviceComobox *micBox() const { return m_micBox; }
    QWidget *cameraView() const { return m_cameraView; }
    voiceProcessor *volumeSlider() const { return m_volume; }
    VoiceProgressBar *levelBar() const { return m_levelBar; }
    QPushButton *playButton() const { return m_playBtn; }
    QPushButton *canHearButton() const { return m_canHearBtn; }
    QPushButton *cannotHearButton() const { return m_cannotHearBtn; }
    const DeviceTestResult &result() const { return *m_result; }

signals:
    void switchPage(QString pageName);
    void failCameraTest(bool passed);
    void failSpeakerTest(bool passed);
    void failMicphoneTest(bool passed);
    void signalClosed();

public slots:
    void changePage(int index);
    void slotCameraIndexChanged(QString id);
    void slotPlaybackIndexChanged(QString id);
    void slotMicIndexChanged(QString id);
    void volumeChanged(int value);
    void microphoneVolumeChanged(int value);
    void disableDevices();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum Kind { Camera, Speaker, Microphone };

    QWidget *buildStartPage();
    QWidget *buildCameraPage();
    QWidget *buildSpeakerPage();
    QWidget *buildMicrophonePage();
    QWidget *buildSuccessPage();
    QWidget *buildFailPage();

    void enterCheck(Kind kind);
    void loadDevices(Kind kind);
    void showSpeakerCheck();
    void startVideoTest();
    void startPlayback();

    void onStart();
    void onCameraAnswer(bool seen);
    void onPlay();
    void onSpeakerAnswer(bool heard);
    void onMicrophoneAnswer(bool moved);
    void onTestAgain();

    QStackedWidget *m_stack = nullptr;
    deviceComobox *m_cameraBox = nullptr;
    QWidget *m_cameraView = nullptr;
    deviceComobox *m_speakerBox = nullptr;
    voiceProcessor *m_volume = nullptr;
    QPushButton *m_playBtn = nullptr;
    QPushButton *m_canHearBtn = nullptr;
    QPushButton *m_cannotHearBtn = nullptr;
    deviceComobox *m_micBox = nullptr;
    VoiceProgressBar *m_levelBar = nullptr;
    bool m_playing = false;
    DeviceTestResult *m_result = nullptr;
    QMap<int, QString> m_pageNames;
    bool m_cameraAllowed = false;
    bool m_microphoneAllowed = false;
};
