/*
 * Shows a dialogue partner as a round photo with a small state badge over its lower corner and a
 * name beneath. The badge is a stack of three pages, and the state setters switch pages and start
 * or stop the animations on them. The side given to the constructor is fixed for the widget's
 * life: it picks the badge's corner and decides whether the player's own name is shown.
 */
#include "voice/talk/ATalkHeadImageWidget.h"

#include "voice/talk/TalkResources.h"

#include <trellis/AHighDefinitionIcon.h>
#include "widgets/APngAnimationLabel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kNameWidth = 88;
const char kDefaultPhoto[] = ":/images/defaultPhoto.png";
} // namespace

ATalkHeadImageWidget::ATalkHeadImageWidget(int side, QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_side(side)
{
    // Must come before initUI(), which loads the badge pictures and takes the badge size from one
    // of them.
    kwovoicetalk::ensureTalkPictures();
    initUI();
}

void ATalkHeadImageWidget::initUI()
{
    auto *box = new QWidget(this);
    // Leaves 18 pixels on each side of the 68-pixel head, so the badge can sit partly beside the
    // photo.
    box->setFixedSize(104, 68);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    m_headBackground = new QWidget(box);
    m_headBackground->setObjectName(QStringLiteral("widgetHeadImageBG"));
    m_headBackground->setFixedSize(68, 68);
    m_headBackground->setAttribute(Qt::WA_StyledBackground);
    m_headBackground->setStyleSheet(
        QStringLiteral("QWidget#widgetHeadImageBG{background: rgba(237, 214, 248, 0.2);border-radius:34px}"));
    auto *headLayout = new QVBoxLayout(m_headBackground);
    headLayout->setContentsMargins(3, 3, 3, 3);
    headLayout->setSpacing(0);
    m_icon = new AHighDefinitionIcon(m_headBackground);
    m_icon->setFixedSize(62, 62);
    m_icon->setStyleSheet(QStringLiteral("AHighDefinitionIcon{background:transparent;}"));
    m_icon->setIconInfo(QString::fromLatin1(kDefaultPhoto), m_icon->size(), m_icon->height() / 2);
    headLayout->addWidget(m_icon);
    grid->addWidget(m_headBackground, 0, 0, Qt::AlignHCenter);

    m_stateStack = new QStackedWidget(box);
    m_speaking = new APngAnimationLabel(QStringLiteral("imageDir:/interactWidget/voiceTalk/speakingA.png"),
                                        m_stateStack);
    m_waiting = new APngAnimationLabel(QStringLiteral("imageDir:/interactWidget/voiceTalk/loadingA.png"), m_stateStack);
    m_scoreBadge = new QLabel(m_stateStack);
    // The speaking picture sets the size of the score page and the whole stack, so the badge keeps
    // its size from state to state. Half the width as radius rounds the score page.
    const QSize badge = m_speaking->size();
    m_scoreBadge->setFixedSize(badge);
    m_scoreBadge->setAlignment(Qt::AlignCenter);
    m_scoreBadge->setTextFormat(Qt::PlainText);
    m_scoreBadge->setStyleSheet(
        QStringLiteral("background:#FFFFFF;color: #8C83ED;font-size: 16px;border-radius:%1px").arg(badge.width() / 2));
    // The order fixes the page numbers that setSpeaking() and setScore() use: 0 speaking, 1
    // waiting, 2 score.
    m_stateStack->addWidget(m_speaking);
    m_stateStack->addWidget(m_waiting);
    m_stateStack->addWidget(m_scoreBadge);
    m_stateStack->setFixedSize(badge);
    m_stateStack->setCurrentIndex(0);
    // Shares the head's grid cell and is created later, so it lies on top. Side 0 puts it at the
    // right, any other side at the left.
    grid->addWidget(m_stateStack, 0, 0, Qt::AlignBottom | (m_side == 0 ? Qt::AlignRight : Qt::AlignLeft));

    m_nameLabel = new QLabel(this);
    m_nameLabel->setTextFormat(Qt::PlainText);
    // Deep purple on the list's light purple: a name reads at a glance.
    m_nameLabel->setStyleSheet(QStringLiteral("color: #2E1F7A;"));
    QFont font = m_nameLabel->font();
    font.setPixelSize(14);
    m_nameLabel->setFont(font);
    m_nameLabel->setText(QStringLiteral("小括弧"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(box);
    column->addWidget(m_nameLabel, 0, Qt::AlignHCenter);
}

void ATalkHeadImageWidget::setAvatar(const QString &path)
{
    m_icon->setIconInfo(path, m_icon->size(), m_icon->height() / 2);
}

// Not speaking means waiting for the score: false plays the waiting animation and does not blank
// the badge.
void ATalkHeadImageWidget::setSpeaking(bool speaking)
{
    if (speaking) {
        m_stateStack->setCurrentIndex(0);
        m_speaking->start();
        return;
    }
    m_stateStack->setCurrentIndex(1);
    m_speaking->stop();
    m_waiting->start();
}

// Ends the waiting that setSpeaking(false) began. The number is shown as given, with no range
// check.
void ATalkHeadImageWidget::setScore(int score)
{
    m_stateStack->setCurrentIndex(2);
    m_waiting->stop();
    m_scoreBadge->setText(QString::number(score));
}

void ATalkHeadImageWidget::setName(const QString &name)
{
    // Measured with the label's own 14-pixel font. A name of exactly 88 pixels stays whole; a
    // wider one is cut at the right with an ellipsis.
    const QFontMetrics metrics(m_nameLabel->font());
    const QString shown = metrics.horizontalAdvance(name) > kNameWidth
                              ? metrics.elidedText(name, Qt::ElideRight, kNameWidth)
                              : name;
    m_nameLabel->setText(shown);
}

void ATalkHeadImageWidget::setPlayerData(const QVariantMap &player)
{
    m_player = player;
    const QString name = player.value(QStringLiteral("playerName")).toString();
    // The record is kept even when it is empty, but without a name the label keeps its previous
    // text. Side 1 reads "me" in place of the name, and only if the record has one.
    if (player.isEmpty() || name.isEmpty())
        return;
    setName(m_side == 1 ? QStringLiteral("我") : name);
}
