/*
 * Draws a speech bubble from two overlaid layers, one holding the bubble and its text, the other a
 * star and a face. The constructor places both for a 294 by 93 widget using BubbleLeft and
 * BubbleRight, and resizeEvent() keeps the layers as large as the widget. After that, setText()
 * and setLogo() change what is shown without touching the layout.
 */
#include "group/SpeakTipWidget.h"

#include "group/GroupRoomPictures.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>

SpeakTipWidget::SpeakTipWidget(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensureGroupRoomPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(294, 93);
    resize(294, 93);

    m_bubbleLayer = new QWidget(this);
    m_bubbleLayer->resize(294, 93);
    auto *bubble = new QHBoxLayout(m_bubbleLayer);
    bubble->setSpacing(0);
    // The bubble lies between the star on its left and the face on its
    // right: neither covers its text or its end.
    bubble->setContentsMargins(BubbleLeft, 19, 294 - BubbleRight, 3);
    m_background = new QLabel(m_bubbleLayer);
    m_background->setObjectName(QStringLiteral("speakBackground"));
    m_background->resize(190, 69);
    // The rule names the label's object name because style sheets also reach child widgets:
    // m_content is a QLabel inside this one, and a plain QLabel rule would paint the bubble
    // picture behind the text a second time.
    m_background->setStyleSheet(
        QStringLiteral("QLabel#speakBackground{border-image:url(imageDir:/groupRoom/speakTipBackground.png)}"));
    bubble->addWidget(m_background);
    auto *inner = new QHBoxLayout(m_background);
    inner->setSpacing(0);
    inner->setContentsMargins(21, 7, 21, 17);
    m_content = new QLabel(m_background);
    m_content->setObjectName(QStringLiteral("speakContent"));
    // The width is the bubble's 214 - 36 = 178 less the two side margins of 21, which leaves 136.
    m_content->setFixedSize(BubbleRight - BubbleLeft - 42, 54);
    m_content->setAlignment(Qt::AlignCenter);
    m_content->setWordWrap(true);
    m_content->setTextFormat(Qt::RichText); // own texts with coloured spans only
    m_content->setStyleSheet(QStringLiteral("QLabel#speakContent{font-size:19px;}"));
    inner->addWidget(m_content);

    // Created after the bubble layer, so it is stacked above it as a later sibling.
    m_decorationLayer = new QWidget(this);
    m_decorationLayer->resize(294, 93);
    auto *decoration = new QHBoxLayout(m_decorationLayer);
    decoration->setContentsMargins(0, 0, 0, 0);
    decoration->setSpacing(0);
    auto *starColumn = new QVBoxLayout;
    starColumn->setSpacing(0);
    starColumn->setContentsMargins(0, 0, 0, 21);
    m_star = new QLabel(m_decorationLayer);
    m_star->setObjectName(QStringLiteral("speakStar"));
    m_star->setFixedSize(46, 49);
    m_star->setStyleSheet(QStringLiteral("QLabel#speakStar{border-image:url(imageDir:/groupRoom/speakStar.png)}"));
    starColumn->addWidget(m_star);
    decoration->addLayout(starColumn);
    // Star, gap and face must add up to the full width: 46 + 170 + 78 = 294, so the face starts at
    // 216, two pixels past the bubble's end.
    decoration->addSpacing(BubbleRight + 2 - 46);
    auto *logoColumn = new QVBoxLayout;
    logoColumn->setContentsMargins(0, 0, 0, 0);
    m_logo = new QLabel(m_decorationLayer);
    m_logo->setObjectName(QStringLiteral("speakLog"));
    m_logo->setFixedSize(294 - BubbleRight - 2, 68);
    logoColumn->addStretch();
    logoColumn->addWidget(m_logo);
    decoration->addLayout(logoColumn);
    setLogo(1);
}

void SpeakTipWidget::setText(const QString &text)
{
    m_content->setText(text);
}

// Returns the string as it was set, colour markup included, not the plain words on screen.
QString SpeakTipWidget::text() const
{
    return m_content->text();
}

void SpeakTipWidget::setLogo(int logo)
{
    const QString name = logo == 1 ? QStringLiteral("speakLogoSurprise") : QStringLiteral("speakLogoError");
    m_logo->setStyleSheet(QStringLiteral("QLabel#speakLog{border-image:url(imageDir:/groupRoom/%1.png)}").arg(name));
}

// The two layers overlap and belong to no layout of this widget, so they have to be resized by
// hand.
void SpeakTipWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event && m_bubbleLayer && m_decorationLayer) {
        m_bubbleLayer->resize(event->size());
        m_decorationLayer->resize(event->size());
    }
}
