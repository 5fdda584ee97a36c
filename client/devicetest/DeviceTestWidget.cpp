/*
 * Assembles the device test window from a title bar, a row of tabs and the test pages, and keeps
 * tabs and pages in step. A tab click changes the page; the pages answer with failure signals and
 * with switchPage, from which the window selects the tab and marks a device as passed.
 * closeAndStop closes the window first and then stops the tests on all devices.
 */
#include "devicetest/DeviceTestWidget.h"

#include "devicetest/DeviceTestResources.h"
#include "devicetest/deviceChangeWidget.h"
#include "devicetest/deviceWidget.h"
#include "devicetest/testTitleWidget.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

DeviceTestWidget::DeviceTestWidget(QWidget *parent)
    : QWidget(parent)
{
    DeviceTestResources::ensure();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(436, 577);
    // The leading dot matches this exact class name, so child widgets do not take the border.
    // Renaming the class loses the style.
    setStyleSheet(QStringLiteral(
        ".DeviceTestWidget{border:1px solid rgba(204,204,204,1);border-radius:4px;background-color:#FFFFFF}"));

    m_tabs = new deviceWidget(this);
    m_pages = new deviceChangeWidget(this);

    connect(m_tabs, &deviceWidget::deviceClicked, m_pages, &deviceChangeWidget::changePage);
    connect(m_pages, &deviceChangeWidget::failCameraTest, m_tabs, &deviceWidget::setCameraResult);
    connect(m_pages, &deviceChangeWidget::failSpeakerTest, m_tabs, &deviceWidget::setSpeakerResult);
    connect(m_pages, &deviceChangeWidget::failMicphoneTest, m_tabs, &deviceWidget::setMicrophoneResult);
    connect(m_pages, &deviceChangeWidget::signalClosed, this, &QWidget::close);
    connect(
        m_pages, &deviceChangeWidget::switchPage, this,
        [this](const QString &name) {
            // Moving on stands for a pass of the device before: speakerPage marks the camera,
            // microphonePage the speaker, and either end page the microphone.
            m_tabs->selectTab(name);
            if (name == QLatin1String("speakerPage"))
                m_tabs->setCameraResult(true);
            else if (name == QLatin1String("microphonePage"))
                m_tabs->setSpeakerResult(true);
            else if (name == QLatin1String("successPage") || name == QLatin1String("failPage"))
                m_tabs->setMicrophoneResult(true);
        },
        Qt::DirectConnection);

    m_title = new testTitleWidget(this);
    m_title->set(this);
    connect(m_title, &testTitleWidget::signalClosed, this, &DeviceTestWidget::closeAndStop);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_title);
    m_layout->addSpacing(5);
    m_layout->addWidget(m_tabs);
    m_layout->addWidget(m_pages);
    m_layout->addStretch(1);
}

void DeviceTestWidget::closeAndStop()
{
    close();
    m_pages->disableDevices();
}

void DeviceTestWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeAndStop();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A QWidget subclass does not draw its style sheet background and border by itself; this primitive
// does it.
void DeviceTestWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
