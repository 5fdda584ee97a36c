/*
 * Lays out a white card with three icon-and-text entries and turns a click on one into a signal.
 * makeEntry builds each row; the constructor connects it so that the popup hides first and a
 * receiver then runs with the popup already gone. The render mode is read from an application
 * property once, during construction, so the entry's text does not follow later changes.
 */
#include "home/SettingListWidget.h"

#include "common/AppPropertyKeys.h"
#include "home/HomeResources.h"

#include <QColor>
#include <QCoreApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

SettingListWidget::SettingListWidget(QWidget *parent)
    : PopupWidget(parent)
{
    kwohome::ensureHomePictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *card = new QWidget;
    card->setFixedWidth(128);
    card->setStyleSheet(QStringLiteral("QWidget{background:#FFFFFF;border-radius:4px;}"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 39));
    shadow->setBlurRadius(20);
    card->setGraphicsEffect(shadow);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    cardLayout->setSpacing(32);

    // An unset property converts to 0 and so counts as performance mode, as 0 and 1 do; 2, for
    // instance, gives the compatibility text.
    const int render = qApp->property(kwo::appkey::OpenglRender).toInt();
    m_renderModeText = (render == 0 || render == 1) ? QStringLiteral("性能模式") : QStringLiteral("兼容模式");

    m_deviceTest = makeEntry(QStringLiteral("QLabel{border-image:url(:/images/deviceTest.png);}"),
                             QStringLiteral("设备检测"));
    m_fileSave = makeEntry(QStringLiteral("QLabel{border-image:url(:/images/fileSave.png);}"),
                           QStringLiteral("文件存储"));
    m_renderMode = makeEntry(QStringLiteral("QLabel{border-image:url(:/images/openglConfig.png);}"), m_renderModeText);
    connect(m_deviceTest, &QPushButton::clicked, this, [this]() {
        hide();
        emit showDeviceSettingWidget();
    });
    connect(m_fileSave, &QPushButton::clicked, this, [this]() {
        hide();
        emit showFileSaveWidget();
    });
    connect(m_renderMode, &QPushButton::clicked, this, [this]() {
        hide();
        emit showSwitchOpenglWidget();
    });
    cardLayout->addWidget(m_deviceTest);
    cardLayout->addWidget(m_fileSave);
    cardLayout->addWidget(m_renderMode);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(card);
}

// Builds one row whose parts fill it exactly: 24 icon + 8 spacing + 56 text = 88, which is also
// the card's 128 less its two 20-pixel margins. The button has no parent until the caller adds it
// to the card's layout.
QPushButton *SettingListWidget::makeEntry(const QString &iconSheet, const QString &text)
{
    auto *button = new QPushButton;
    button->setFixedSize(88, 24);
    button->setCursor(Qt::PointingHandCursor);
    // Neither the icon nor the text label handles mouse presses, so a click on them falls through
    // to the button.
    auto *icon = new QLabel;
    icon->setTextFormat(Qt::PlainText);
    icon->setFixedSize(24, 24);
    icon->setStyleSheet(iconSheet);
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFixedSize(56, 18);
    label->setStyleSheet(QStringLiteral("QLabel{font-size:13px;color:#999999;}"));
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(icon);
    layout->addWidget(label);
    return button;
}
