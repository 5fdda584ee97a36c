/*
 * Builds three tabs from a table and keeps one of them highlighted, with a pass or fail mark under
 * each once a result is set. The position in kTabs is the shared key: the same index picks the tab
 * button, its mark, its mark state and its x position in kMarkX. A click highlights the tab and
 * then emits deviceClicked, while selectTab can also be called from outside and emits nothing.
 * Results do not affect the highlight.
 */
#include "devicetest/deviceWidget.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace {

// One tab's fixed data. The caption is decoded as UTF-8, the other strings as Latin-1, so those
// must stay plain ASCII.
struct Tab
{
    const char *objectName;
    const char *text;
    const char *page;
    const char *active;
    const char *inactive;
    int x;
};

// The order is fixed by the setters below, which address camera, speaker and microphone as 0, 1
// and 2.
const Tab kTabs[3] = {
    {"cameraBtn", "摄像头", "cameraPage", ":/images/camera_able.png", ":/images/camera_disable.png", 83},
    {"speakerBtn", "扬声器", "speakerPage", ":/images/speaker_able.png", ":/images/speaker_diable.png", 197},
    {"microphoneBtn", "麦克风", "microphonePage", ":/images/microphone_able.png", ":/images/microphone_diable.png",
     309},
};
// Left edges of the 20-wide marks, in kTabs order. The camera tab spans 83 to 133, so its mark at
// 98 is centred; the other two start 13 in from their tab's edge.
const int kMarkX[3] = {98, 210, 322};

// The pointer over a tab changes nothing of its look: without a border of
// its own, an auto-raised tool button would draw the style's raised panel
// (a dark box) behind its icon and name.
const char *const kSelectedStyle =
    "QToolButton{background-color:transparent;border:none; font-size: 13px; color:#15D494;font-weight:400;}"
    "QToolButton:hover,QToolButton:pressed{background-color:transparent;border:none;}";
// Differs from the selected style only in its text colour.
const char *const kUnselectedStyle =
    "QToolButton{background-color:transparent;border:none; font-size: 13px; color:#999999;font-weight:400;}"
    "QToolButton:hover,QToolButton:pressed{background-color:transparent;border:none;}";

} // namespace

deviceWidget::deviceWidget(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(436, 90);
    for (int i = 0; i < 3; ++i) {
        auto *tab = new QToolButton(this);
        tab->setObjectName(QLatin1String(kTabs[i].objectName));
        tab->setGeometry(kTabs[i].x, 0, 50, 60);
        tab->setText(QString::fromUtf8(kTabs[i].text));
        tab->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tab->setIconSize(QSize(24, 24));
        tab->setIcon(QIcon(QLatin1String(kTabs[i].inactive)));
        tab->setStyleSheet(QLatin1String(kUnselectedStyle));
        // The highlight comes from m_selected, the icon and the style sheet, not from the button's
        // checked state.
        tab->setCheckable(false);
        // No raised panel: the tab shows only its icon and text.
        tab->setAutoRaise(true);
        tab->setCursor(Qt::PointingHandCursor);
        m_tabs[i] = tab;

        auto *mark = new QLabel(this);
        mark->setGeometry(kMarkX[i], 60, 20, 20);
        mark->hide();
        m_marks[i] = mark;

        // Selected first: the page may ask for a permission in a modal box.
        connect(tab, &QToolButton::clicked, this, [this, i] {
            selectTab(QLatin1String(kTabs[i].page));
            // Signal numbers start at 1 while indexes start at 0: the speaker tab, index 1, is
            // reported as 2.
            emit deviceClicked(i + 1);
        });
    }
}

void deviceWidget::selectTab(const QString &pageName)
{
    // Cleared first, so a name that matches no page leaves all tabs inactive and selectedTab()
    // empty.
    m_selected.clear();
    for (int i = 0; i < 3; ++i) {
        const bool on = pageName == QLatin1String(kTabs[i].page);
        if (on)
            m_selected = pageName;
        m_tabs[i]->setIcon(QIcon(QLatin1String(on ? kTabs[i].active : kTabs[i].inactive)));
        m_tabs[i]->setStyleSheet(QLatin1String(on ? kSelectedStyle : kUnselectedStyle));
    }
}

// The index is not checked here and must be 0 to 2; a later result replaces the earlier one.
void deviceWidget::setMark(int index, bool passed)
{
    m_marks[index]->setPixmap(
        QPixmap(passed ? QStringLiteral(":/images/successTest.png") : QStringLiteral(":/images/failTest.png")));
    m_marks[index]->show();
    m_markStates[index] = passed ? QStringLiteral("success") : QStringLiteral("fail");
}

void deviceWidget::setCameraResult(bool passed)
{
    setMark(0, passed);
}

void deviceWidget::setSpeakerResult(bool passed)
{
    setMark(1, passed);
}

void deviceWidget::setMicrophoneResult(bool passed)
{
    setMark(2, passed);
}

QToolButton *deviceWidget::tab(int index) const
{
    return index >= 0 && index < 3 ? m_tabs[index] : nullptr;
}

QLabel *deviceWidget::mark(int index) const
{
    return index >= 0 && index < 3 ? m_marks[index] : nullptr;
}

QString deviceWidget::markState(int index) const
{
    // Empty until setMark has shown the mark. isHidden() is used because it gives the right answer
    // even while the parent window is not on screen.
    return index >= 0 && index < 3 && !m_marks[index]->isHidden() ? m_markStates[index] : QString();
}
