/*
 * Switches a translucent panel between three looks: hidden, picture or text. The picture and the
 * text are children of the panel, so hiding the panel hides both whatever their own flags say.
 * Each state change sets the panel and both labels together, so no call depends on the state
 * before it.
 */
#include "group/SpeakControlCameraWidget.h"

#include "group/GroupRoomPictures.h"

#include <QBoxLayout>
#include <QLabel>

SpeakControlCameraWidget::SpeakControlCameraWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(292, 254);

    m_back = new QWidget(this);
    // The name ties the gradient to this panel alone, so the labels inside do not get it.
    m_back->setObjectName(QStringLiteral("back"));
    m_back->setAttribute(Qt::WA_StyledBackground);
    m_back->resize(292, 254);
    m_back->setStyleSheet(
        QStringLiteral("QWidget#back{background-color:qlineargradient(spread:pad,x1:0,y1:0,x2:0,y2:1,"
                       "stop:0 rgba(255, 255, 255, 0.3),stop:1 rgba(255, 255, 255, 0.05));border-radius:22px;}"));

    m_image = new QLabel(m_back);
    m_image->setFixedSize(102, 60);
    m_image->setStyleSheet(QStringLiteral("QLabel{border-image:url(imageDir:/groupRoom/groupBackground.png)}"));
    m_text = new QLabel(m_back);
    m_text->setFixedSize(72, 34);
    m_text->setStyleSheet(QStringLiteral("QLabel{font-size:24px;color:rgba(255, 255, 255, 0.5);}"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(QStringLiteral("已离场"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->hide();

    // The stretches on all four sides keep the content centred. A hidden label takes no room, so
    // whichever one is shown sits in the middle.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    column->addWidget(m_image, 0, Qt::AlignCenter);
    column->addWidget(m_text, 0, Qt::AlignCenter);
    column->addStretch();
    auto *row = new QHBoxLayout(m_back);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addLayout(column);
    row->addStretch();
    m_back->hide();
}

// Returns to the state the constructor leaves: panel hidden, picture ready for the next time it
// appears. The widget's own visibility is not touched.
void SpeakControlCameraWidget::reset()
{
    m_image->show();
    m_text->hide();
    m_back->hide();
}

void SpeakControlCameraWidget::setCameraOn(bool on)
{
    if (on) {
        m_back->hide();
        // The text is marked shown but stays unseen, because its parent panel has just been
        // hidden.
        m_text->show();
        m_image->hide();
    } else {
        m_back->show();
        m_image->show();
        m_text->hide();
    }
    // The widget is shown in both cases; with the camera on it is there but draws no panel over
    // the video.
    show();
}

// Puts the text in place of the picture. It stays until the next setCameraOn or reset.
void SpeakControlCameraWidget::showOffline()
{
    if (!m_back || !m_image || !m_text)
        return;
    m_back->show();
    m_text->show();
    m_image->hide();
    show();
}

// The panel is not in a layout of this widget, so it is resized here; its own layout then centres
// the labels again.
void SpeakControlCameraWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_back)
        m_back->resize(size());
}
