/*
 * Leads the student through the camera, speaker and microphone checks and drives the SDK bridge's
 * device tests. A page is entered through onStart, a tab click or the answer to the page before;
 * enterCheck asks permission for camera and microphone, and loadDevices then fills the drop-down
 * and stops the other devices' tests. Each answer is stored in m_result, which decides between the
 * next page and an end page. The switchPage signal tells the window about each such step, and its
 * names and order matter there.
 */
#include "devicetest/deviceChangeWidget.h"

#include "devicetest/DeviceTestResult.h"
#include "devicetest/DeviceTestResources.h"
#include "devicetest/VoiceProgressBar.h"
#include "devicetest/deviceComobox.h"
#include "devicetest/messageBox.h"
#include "devicetest/voiceProcessor.h"

#include "shell/AppSettings.h"
#include "shell/KWOProgramObjects.h"
#include <calyx/CSDKManager.h>

#include <QDebug>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOption>

namespace {

const char *const kTestSound = "./Speaker_Test_Audio.mp3";
// Used both when the microphone check opens and when another microphone is picked, so the level
// keeps its pace.
const int kLevelIntervalMs = 300;

CSDKManager *bridge()
{
    return CSDKManager::GetSDKManagerInst();
}

AppSettings *settings()
{
    return KWOProgramObjects::appSettings();
}

} // namespace

deviceChangeWidget::deviceChangeWidget(QWidget *parent)
    : QWidget(parent)
    , m_result(new DeviceTestResult)
{
    DeviceTestResources::ensure();
    // The keys are the stack indexes of the pages. onTestAgain uses one number both as key here
    // and as index for changePage.
    m_pageNames.insert(1, QStringLiteral("cameraPage"));
    m_pageNames.insert(2, QStringLiteral("speakerPage"));
    m_pageNames.insert(3, QStringLiteral("microphonePage"));

    connect(bridge(), &CSDKManager::sigTestRecordingDeviceVolumeChanged, this,
            &deviceChangeWidget::microphoneVolumeChanged);

    setFixedSize(436, 500);
    m_stack = new QStackedWidget(this);
    m_stack->setFixedSize(436, 500);
    // The order of these calls fixes the page indexes used as bare numbers in this class: 0 start,
    // 1 camera, 2 speaker, 3 microphone, 4 success, 5 fail.
    m_stack->addWidget(buildStartPage());
    m_stack->addWidget(buildCameraPage());
    m_stack->addWidget(buildSpeakerPage());
    m_stack->addWidget(buildMicrophonePage());
    m_stack->addWidget(buildSuccessPage());
    m_stack->addWidget(buildFailPage());
    m_stack->setCurrentIndex(0);
}

deviceChangeWidget::~deviceChangeWidget()
{
    // The tests started here end with the widget.
    disableDevices();
    delete m_result;
}

void deviceChangeWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Shows the page first, so a permission box comes up over the right one. Emits no switchPage: a
// tab click has already come from the tabs, and onTestAgain emits it itself.
void deviceChangeWidget::changePage(int index)
{
    m_stack->setCurrentIndex(index);
    if (index == 1)
        enterCheck(Camera);
    else if (index == 2)
        showSpeakerCheck();
    else if (index == 3)
        enterCheck(Microphone);
}

// Puts the page back to its first state, with the play button in place of the two answers. The
// speaker needs no permission, so this skips enterCheck.
void deviceChangeWidget::showSpeakerCheck()
{
    loadDevices(Speaker);
    m_playBtn->show();
    m_cannotHearBtn->hide();
    m_canHearBtn->hide();
}

void deviceChangeWidget::enterCheck(Kind kind)
{
    // A reference, so that a granted permission is written back to the right member. It lasts as
    // long as the widget; a refusal is not stored, and the next visit asks again.
    bool &allowed = kind == Camera ? m_cameraAllowed : m_microphoneAllowed;
    if (allowed) {
        loadDevices(kind);
        return;
    }
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    const QString what = kind == Camera ? QStringLiteral("想要访问摄像头") : QStringLiteral("想要访问麦克风");
    messageBox box(QJsonObject{{"title", QStringLiteral("\"青禾\"") + what}});
    const QPoint corner = owner->mapToGlobal(QPoint(0, 0));
    // The box has no parent, so its place is worked out in screen coordinates. In an owner 436
    // wide, a box 300 wide starts 68 pixels from the left.
    box.move(corner + QPoint((owner->width() - box.width()) / 2, (owner->height() - box.height()) / 2));
    if (box.showModal() == 1) {
        allowed = true;
        loadDevices(kind);
    }
}

void deviceChangeWidget::loadDevices(Kind kind)
{
    CSDKManager *sdk = bridge();
    const QList<CDeviceInfo> list = kind == Camera    ? sdk->GetVideoDevices()
                                    : kind == Speaker ? sdk->GetPlaybackDevices()
                                                      : sdk->GetRecordingDevices();
    const CDeviceInfo current = kind == Camera    ? sdk->GetCurVideoDevice()
                                : kind == Speaker ? sdk->GetCurPlaybackDevice()
                                                  : sdk->GetCurRecordingDevice();
    const QString key = kind == Camera    ? QStringLiteral("Device/CameraId")
                        : kind == Speaker ? QStringLiteral("Device/PlaybackId")
                                          : QStringLiteral("Device/MicId");
    deviceComobox *box = kind == Camera ? m_cameraBox : kind == Speaker ? m_speakerBox : m_micBox;

    // The saved device counts only while it is still plugged in. With B saved, A and C listed and
    // C in use by the bridge, C is chosen and row 1 selected.
    const QString saved = settings()->value(key);
    bool savedListed = false;
    for (const CDeviceInfo &device : list)
        savedListed = savedListed || (!saved.isEmpty() && device.deviceId == saved);
    const QString chosen = savedListed ? saved : current.deviceId;

    // Filling the box must not look like a choice by the student: a sendIdSignal from here would
    // reach the index slots, which switch the device and restart its test.
    const bool blocked = box->blockSignals(true);
    box->clear();
    int row = 0;
    for (int i = 0; i < list.size(); ++i) {
        box->addItem(list.at(i).deviceName, list.at(i).deviceId);
        if (list.at(i).deviceId == chosen)
            row = i;
        if (kind == Microphone)
            qDebug() << "deviceName:" << list.at(i).deviceName;
    }
    // With no device listed the setting stays untouched, so the earlier choice is found again once
    // the device is back.
    if (!list.isEmpty()) {
        box->setCurrentIndex(row);
        settings()->setValue(key, chosen);
    }
    box->blockSignals(blocked);
    // Opening a check changes no device in use: the bridge keeps its device
    // until the student picks one in the drop-down.

    switch (kind) {
    case Camera:
        // Playback is stopped just below, so a later change of speaker must not start the sound
        // again.
        m_playing = false;
        sdk->StopPlaybackDeviceTest();
        sdk->StopRecordingDeviceTest();
        startVideoTest();
        break;
    case Microphone:
        m_playing = false;
        sdk->StopVideoDeviceTest();
        sdk->StopPlaybackDeviceTest();
        sdk->StartRecordingDeviceTest(kLevelIntervalMs);
        break;
    // Starts no test: the sound waits for the play button. The slider takes over the volume the
    // bridge reports.
    case Speaker:
        sdk->StopVideoDeviceTest();
        sdk->StopRecordingDeviceTest();
        m_volume->setValue(sdk->GetPlaybackDeviceVolume());
        break;
    }
}

void deviceChangeWidget::startVideoTest()
{
    // winId() makes the preview a native window if it is not one yet, and the bridge is given its
    // handle to draw into.
    bridge()->StartVideoDeviceTest(reinterpret_cast<HWND>(m_cameraView->winId()));
}

void deviceChangeWidget::startPlayback()
{
    bridge()->StartPlaybackDeviceTest(QString::fromLatin1(kTestSound));
}

void deviceChangeWidget::onStart()
{
    m_stack->setCurrentIndex(1);
    // The tab follows the page before a permission box can come up over it.
    emit switchPage(QStringLiteral("cameraPage"));
    enterCheck(Camera);
}

void deviceChangeWidget::onCameraAnswer(bool seen)
{
    // A "no" only records the failure and leaves page and test as they are, so the student can
    // pick another device and answer again. The speaker and microphone answers work the same way.
    if (!seen) {
        emit failCameraTest(false);
        m_result->setCameraTested(true);
        m_result->setCameraPassed(false);
        return;
    }
    bridge()->StopVideoDeviceTest();
    bridge()->StopRecordingDeviceTest();
    m_result->setCameraTested(true);
    m_result->setCameraPassed(true);
    // True when only the camera was still missing, as after a repeated test. Both signals are
    // needed: the window marks the camera on speakerPage and the microphone on successPage.
    if (m_result->allPassed()) {
        m_stack->setCurrentIndex(4);
        emit switchPage(QStringLiteral("speakerPage"));
        emit switchPage(QStringLiteral("successPage"));
        return;
    }
    m_stack->setCurrentIndex(2);
    showSpeakerCheck();
    emit switchPage(QStringLiteral("speakerPage"));
}

void deviceChangeWidget::onPlay()
{
    startPlayback();
    m_playBtn->hide();
    // Lets slotPlaybackIndexChanged know that it must restart the sound on the new device.
    m_playing = true;
}

void deviceChangeWidget::onSpeakerAnswer(bool heard)
{
    if (!heard) {
        emit failSpeakerTest(false);
        m_result->setSpeakerTested(true);
        m_result->setSpeakerPassed(false);
        return;
    }
    bridge()->StopVideoDeviceTest();
    bridge()->StopPlaybackDeviceTest();
    m_result->setSpeakerTested(true);
    m_result->setSpeakerPassed(true);
    if (m_result->allPassed()) {
        m_stack->setCurrentIndex(4);
        emit switchPage(QStringLiteral("microphonePage"));
        emit switchPage(QStringLiteral("successPage"));
        return;
    }
    m_stack->setCurrentIndex(3);
    emit switchPage(QStringLiteral("microphonePage"));
    // Comes last because it can stop in the permission box; page and tab have already moved on by
    // then.
    enterCheck(Microphone);
}

void deviceChangeWidget::onMicrophoneAnswer(bool moved)
{
    if (!moved) {
        emit failMicphoneTest(false);
        m_result->setMicrophoneTested(true);
        m_result->setMicrophonePassed(false);
        return;
    }
    bridge()->StopVideoDeviceTest();
    bridge()->StopPlaybackDeviceTest();
    bridge()->StopRecordingDeviceTest();
    m_result->setMicrophoneTested(true);
    m_result->setMicrophonePassed(true);
    // Tabs let a student get here without passing the earlier checks, so a working microphone can
    // still end on the fail page.
    if (m_result->allPassed()) {
        m_stack->setCurrentIndex(4);
        emit switchPage(QStringLiteral("successPage"));
    } else {
        m_stack->setCurrentIndex(5);
        emit switchPage(QStringLiteral("failPage"));
    }
}

void deviceChangeWidget::onTestAgain()
{
    const int page = m_result->firstFailedPage();
    // Emitted before changePage, which may wait in a permission box. For page 2 the window selects
    // the speaker tab and marks the camera as passed.
    emit switchPage(m_pageNames.value(page));
    changePage(page);
}

void deviceChangeWidget::slotCameraIndexChanged(QString id)
{
    qDebug() << "camera:" << id;
    // The running test is stopped before the device changes and started again after it, so the
    // preview shows the new camera.
    bridge()->StopVideoDeviceTest();
    bridge()->SetVideoDevice(id);
    startVideoTest();
    settings()->setValue(QStringLiteral("Device/CameraId"), id);
}

void deviceChangeWidget::slotPlaybackIndexChanged(QString id)
{
    qDebug() << "playback:" << id;
    // Only a sound already started is moved to the new device; otherwise the choice waits for the
    // play button.
    if (m_playing) {
        bridge()->StopPlaybackDeviceTest();
        bridge()->SetPlaybackDevice(id);
        startPlayback();
    } else {
        bridge()->SetPlaybackDevice(id);
    }
    settings()->setValue(QStringLiteral("Device/PlaybackId"), id);
}

void deviceChangeWidget::slotMicIndexChanged(QString id)
{
    qDebug() << "mic:" << id;
    bridge()->StopRecordingDeviceTest();
    bridge()->SetRecordingDevice(id);
    settings()->setValue(QStringLiteral("Device/MicId"), id);
    bridge()->StartRecordingDeviceTest(kLevelIntervalMs);
}

void deviceChangeWidget::volumeChanged(int value)
{
    bridge()->SetPlaybackDeviceVolume(value);
}

void deviceChangeWidget::microphoneVolumeChanged(int value)
{
    // The bar measures against 100, so a reading of 100 turns the whole row green.
    m_levelBar->setValue(static_cast<float>(value));
}

// Stops all three tests whichever page is open, as nothing here records which of them is running.
// Both the destructor and the window's closeAndStop rely on this.
void deviceChangeWidget::disableDevices()
{
    bridge()->StopVideoDeviceTest();
    bridge()->StopPlaybackDeviceTest();
    bridge()->StopRecordingDeviceTest();
}
