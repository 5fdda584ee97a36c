/*
 * Lays out a full-page loading screen and reports its two buttons as signals. The content column
 * and the button column share one grid cell, so the buttons lie over the page without shifting the
 * centred picture. The animation is started during construction; startLoading() and stopLoading()
 * control it afterwards. A click on the close button is only remembered and reported here, so
 * acting on it is up to the receiver of the signal.
 */
#include "widgets/ALoadingPage.h"

#include "widgets/APngAnimationLabel.h"
#include "widgets/KitResources.h"

#include <trellis/ABorderLabel.h>
#include <trellis/AImageButton.h>

#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

ALoadingPage::ALoadingPage(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    kwowidgets::ensureKitPictures();
    setStyleSheet(".ALoadingPage{background: #96E6FF;}");

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    m_fox = new ABorderLabel("imageDir:/interactWidget/voiceTalk/fox", true, this);
    m_progress = new APngAnimationLabel("imageDir:/interactWidget/voiceTalk/progressBarLoadingA.png", this);
    // The label took the picture's size if the file could be read; fixing it stops the layout from
    // stretching or squeezing it.
    m_progress->setFixedSize(m_progress->size());
    m_progress->start();
    m_textLabel = new QLabel("努力加载中,请稍后", this);
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setObjectName("m_loadingTextLabel");
    m_textLabel->setStyleSheet(
        "QLabel#m_loadingTextLabel{font-size:21px;font-style:normal;font-weight:500;color:#FFFFFF;}");
    m_textLabel->hide();
    content->addStretch();
    content->addWidget(m_fox, 0, Qt::AlignHCenter);
    content->addSpacing(100);
    content->addWidget(m_progress, 0, Qt::AlignHCenter);
    content->addSpacing(24);
    content->addWidget(m_textLabel, 0, Qt::AlignHCenter);
    content->addStretch();
    // The stretches above and below share the free space equally, so these 13 px lift the content
    // about 6 px above the middle.
    content->addSpacing(13);

    auto *buttons = new QVBoxLayout;
    m_buttons = buttons;
    buttons->setAlignment(Qt::AlignLeft);
    buttons->setContentsMargins(ButtonsLeft, ButtonsTop, 0, 0);
    buttons->setSpacing(20);
    m_closeButton = new AImageButton("imageDir:/interactWidget/voiceTalk/close_btn", this);
    m_refreshButton = new AImageButton("imageDir:/interactWidget/voiceTalk/refresh_btn", this);
    m_refreshButton->hide();
    buttons->addWidget(m_closeButton, 0, Qt::AlignLeft);
    buttons->addWidget(m_refreshButton, 0, Qt::AlignLeft);

    grid->addLayout(content, 0, 0);
    grid->addLayout(buttons, 0, 0, Qt::AlignTop);

    connect(m_closeButton, &QPushButton::clicked, this, [this] {
        // Set before the signal goes out, so a slot that calls userClosed() already gets true.
        // Nothing resets it, so it stays true for the life of the page.
        m_userClosed = true;
        qDebug() << QString("user close loading is %1").arg(1);
        emit sigCloseButtonClicked();
    });
    connect(m_refreshButton, &QPushButton::clicked, this, &ALoadingPage::sigRefreshButtonClicked);
}

void ALoadingPage::setTopInset(int inset)
{
    // Negative insets count as 0; an inset of 40 puts the buttons at 32 + 40 = 72.
    m_buttons->setContentsMargins(ButtonsLeft, ButtonsTop + qMax(0, inset), 0, 0);
}

void ALoadingPage::setControlsVisible(bool visible)
{
    m_closeButton->setVisible(visible);
    m_refreshButton->setVisible(visible);
    m_textLabel->setVisible(visible);
}

void ALoadingPage::startLoading()
{
    m_progress->start();
}

void ALoadingPage::stopLoading()
{
    m_progress->stop();
}

bool ALoadingPage::userClosed() const
{
    qDebug() << QString("user close loading is %1").arg(m_userClosed ? 1 : 0);
    return m_userClosed;
}
