/*
 * Shows a talk's average on one of two prepared pages and reveals it in timed steps. setResultInfo
 * fills the page that m_kind names and starts its animation and the gold timer; revealGold then
 * slides the pill and shows the texts, and the slide's end starts the close timer. That timer only
 * emits sigCloseWidget, so leaving the page is up to the receiver. A result that arrives during a
 * reveal starts the steps again.
 */
#include "voice/talk/AVoiceTalkResultPage.h"
#include "lesson/ClassroomValues.h"

#include "voice/talk/TalkResources.h"

#include "interactions/AGoldAddWidget.h"
#include "widgets/APngAnimationLabel.h"
#include <trellis/AStrokeFont.h>

#include <QGridLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Has to stay 1, since comment() and score() in the header compare the kind with a literal 1.
constexpr int kExcellent = 1;
constexpr int kGood = 2;
constexpr int kPassMark = 30;

// What differs between the two pages. The spaces are pixels kept free between a text and the
// picture's bottom edge, and %1 in the comment style takes the font family.
struct PageLook
{
    const char *animation;
    const char *commentStyle;
    int spaceUnderComment;
    const char *stroke;
    int spaceUnderScore;
};

const PageLook kExcellentLook = {"imageDir:/interactWidget/voiceTalk/praiseA.png",
                                 "color: #FFF500;font-size: 34px;font-family:%1;font-weight:400", 36, "#EC45A8", 72};
const PageLook kGoodLook = {"imageDir:/interactWidget/voiceTalk/comeOnA.png",
                            "color: #FFFFFF;font-size: 34px;font-family:%1;font-weight:400", 52, "#30D6AF", 88};
} // namespace

AVoiceTalkResultPage::AVoiceTalkResultPage(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    kwovoicetalk::ensureTalkPictures();
    setObjectName(QStringLiteral("voiceTalkResult"));
    // Creates m_goldSlide, so it has to run before the connection to its finished signal below.
    initUI();
    m_goldTimer = new QTimer(this);
    m_goldTimer->setSingleShot(true);
    m_goldTimer->setInterval(1000);
    connect(m_goldTimer, &QTimer::timeout, this, &AVoiceTalkResultPage::revealGold);
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(3000);
    connect(m_closeTimer, &QTimer::timeout, this, [this] { emit sigCloseWidget(false); });
    // finished comes only when the slide runs to its end, not when stop() breaks it off, so an
    // interrupted slide doesn't start the close.
    connect(m_goldSlide, &QPropertyAnimation::finished, m_closeTimer, qOverload<>(&QTimer::start));
}

void AVoiceTalkResultPage::setRevealDelaysForTest(int goldMs, int closeMs)
{
    m_goldTimer->setInterval(goldMs);
    m_closeTimer->setInterval(closeMs);
}

void AVoiceTalkResultPage::initUI()
{
    setStyleSheet(QStringLiteral(".AVoiceTalkResultPage{background: rgba(0, 0, 0, 0.5);}"));
    const QString f2 = kwovoicetalk::programFolderFont(QStringLiteral("Linotte-Heavy.otf"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *box = new QWidget(this);
    box->setFixedSize(400, 400);
    outer->addStretch();
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch();

    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Created before the stack and therefore stacked beneath it: the pill slides up from behind
    // the page's picture.
    m_gold = new AGoldAddWidget(box);
    m_gold->setGoldNum(5);
    m_gold->setTextColor(QColor(QStringLiteral("#FFCC00")));
    m_gold->setFontFamily(f2);
    m_gold->setFontSize(40);
    m_stack = new QStackedWidget(box);
    m_stack->setFixedSize(400, 400);
    // The order gives the stack's indices that setResultInfo uses, 0 for excellent and 1 for good.
    m_stack->addWidget(buildPage(kExcellent));
    m_stack->addWidget(buildPage(kGood));
    grid->addWidget(m_stack, 0, 0);
    grid->addWidget(m_gold, 0, 0, Qt::AlignTop | Qt::AlignHCenter);

    m_goldSlide = new QPropertyAnimation(m_gold, "pos", this);
    m_goldSlide->setDuration(280);
    m_goldSlide->setEasingCurve(QEasingCurve::OutQuart);
}

// Builds one page and stores its parts in the members for that kind. The comment and the score
// start hidden, and revealGold shows them.
QWidget *AVoiceTalkResultPage::buildPage(int kind)
{
    const PageLook &look = kind == kExcellent ? kExcellentLook : kGoodLook;
    const QString f1 = kwovoicetalk::programFolderFont(QStringLiteral("FZLanTYJW_Te.TTF"));
    const QString f2 = kwovoicetalk::programFolderFont(QStringLiteral("Linotte-Heavy.otf"));

    auto *page = new QWidget(m_stack);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    auto *animation = new APngAnimationLabel(QString::fromLatin1(look.animation), page);
    animation->jumpToNextFrame();
    pageLayout->addWidget(animation, 0, Qt::AlignCenter);

    auto *layers = new QGridLayout(animation);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->setSpacing(0);

    auto *comment = new QLabel(animation);
    comment->setTextFormat(Qt::PlainText);
    comment->setStyleSheet(QString::fromLatin1(look.commentStyle).arg(f1));
    comment->hide();
    auto *commentColumn = new QVBoxLayout;
    commentColumn->addStretch();
    commentColumn->addWidget(comment, 0, Qt::AlignHCenter);
    commentColumn->addSpacing(look.spaceUnderComment);
    layers->addLayout(commentColumn, 0, 0);

    auto *score = new AStrokeFont(animation);
    score->setStrokeFont(QColor(QString::fromLatin1(look.stroke)), QColor(QStringLiteral("#FFFFFF")), 12, 55, f2);
    score->hide();
    auto *scoreColumn = new QVBoxLayout;
    scoreColumn->addStretch();
    scoreColumn->addWidget(score, 0, Qt::AlignHCenter);
    scoreColumn->addSpacing(look.spaceUnderScore);
    // Shares the cell with the comment's column, so each text is placed from the bottom on its
    // own. On the excellent page the comment ends 36 pixels up and the score 72; on the other page
    // it is 52 and 88.
    layers->addLayout(scoreColumn, 0, 0);

    if (kind == kExcellent) {
        m_praise = animation;
        m_excellentComment = comment;
        m_excellentScore = score;
    } else {
        m_comeOn = animation;
        m_goodComment = comment;
        m_goodScore = score;
    }
    return page;
}

void AVoiceTalkResultPage::setResultInfo(const QVariantMap &info)
{
    const int average = classroom::countOf(QJsonValue::fromVariant(info.value(QStringLiteral("voiceTalkAvgScore"))));
    const QString text = info.value(QStringLiteral("comment")).toString();
    // The mark itself doesn't pass: 30 gives the come-on page and 31 the praise.
    m_kind = average > kPassMark ? kExcellent : kGood;
    // A close still pending from an earlier result would otherwise end this one early.
    m_closeTimer->stop();
    // Hides the texts of both kinds, as the earlier result may have used the other page.
    for (const int kind : {kExcellent, kGood}) {
        comment(kind)->hide();
        score(kind)->hide();
    }
    score(m_kind)->setText(QString::number(average));
    comment(m_kind)->setText(text);

    // The pill shows the coins whether or not rewardedFlag is set; the flag only adds the toast.
    m_gold->setGoldNum(classroom::countOf(QJsonValue::fromVariant(info.value(QStringLiteral("coinsCount")))));
    if (info.value(QStringLiteral("rewardedFlag")).toBool())
        emit sigToastTip(QStringLiteral("钻石已领取"));

    m_stack->setCurrentIndex(m_kind == kExcellent ? 0 : 1);
    (m_kind == kExcellent ? m_praise : m_comeOn)->start();
    m_goldTimer->start();
}

// Takes the pill's present position as the slide's end and starts one pill height lower: a pill of
// height 50 resting at y = 0 goes from 50 to 0. It must be at rest when this is called.
void AVoiceTalkResultPage::presetSlide()
{
    const QPoint end = m_gold->pos();
    m_goldSlide->setStartValue(end + QPoint(0, m_gold->height()));
    m_goldSlide->setEndValue(end);
}

void AVoiceTalkResultPage::revealGold()
{
    // In mid-slide the pill's position isn't its resting place. Stopped at y = 20, it would be
    // preset to end there and stay 20 pixels too low, so it is first moved to the old end.
    if (m_goldSlide->state() == QAbstractAnimation::Running) {
        m_goldSlide->stop();
        m_gold->move(m_goldSlide->endValue().toPoint());
    }
    presetSlide();
    m_gold->show();
    m_goldSlide->start();
    comment(m_kind)->show();
    score(m_kind)->show();
}

// Prepares the pill, hidden, for the next reveal, and starts no timer; setResultInfo does that.
void AVoiceTalkResultPage::showEvent(QShowEvent *event)
{
    Q_UNUSED(event)
    if (m_goldSlide->state() == QAbstractAnimation::Running) {
        m_goldSlide->stop();
        m_gold->move(m_goldSlide->endValue().toPoint());
    }
    presetSlide();
    m_gold->hide();
}
