/*
 * Draws a two-team score board and animates its changes. setPkData fills in names, totals and
 * animals. addScore queues the value a bar has to reach and the team's "+1" mark plays; its end
 * brings onCorrectFinished, which moves the bar and replays the mark until the queue is empty.
 * updateScore plays an exercise's result: number labels count up over pills with hidden text, and
 * singlePkFinished follows from a result label or from the own emblem's signal. Marks, numbers and
 * result labels lie outside the layout, so they are placed by hand.
 */
#include "group/APkingWidget.h"

#include "common/AppPropertyKeys.h"
#include "common/WholeNumber.h"
#include "group/AEmblemAnimalWidget.h"
#include "group/AudioPlayer.h"
#include "group/MemberPicture.h"
#include "group/PkResources.h"

#include <trellis/ABorderLabel.h>
#include <trellis/AProgressBar.h>
#include "widgets/APngAnimationLabel.h"
#include <trellis/AnimationNum.h>

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kPillStyle[] =
    "padding:3px 12px 3px 12px;background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop:0 rgba(0, 0, 0, "
    "0.3), stop:1.0 rgba(0, 0, 0, 0.12));border-radius: 6px;font-size: 15px;color: #FFFFFF;";
// Differs from kPillStyle only in its transparent text, so a pill keeps its plate and size while a
// number counts over it. Change both styles together, or the pill will jump when they are swapped.
const char kPillHiddenStyle[] =
    "padding:3px 12px 3px 12px;background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop:0 rgba(0, 0, 0, "
    "0.3), stop:1.0 rgba(0, 0, 0, 0.12));border-radius: 6px;font-size: 15px;color: transparent;";
const char kVictory[] = "imageDir:/groupRoom/pk/apng/victory.png";
const char kComeOn[] = "imageDir:/groupRoom/pk/apng/come_on.png";

QLabel *plainLabel(const QString &text, const char *style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

QMap<QString, QVariant> mapOf(const QVariantMap &map, const char *key)
{
    return map.value(QLatin1String(key)).toMap();
}

} // namespace

// What addScore and onCorrectFinished need to treat both teams alike. The two names serve only the
// log lines, and a null bar means that the group type belongs to no team.
struct APkingWidget::Side
{
    AProgressBar *bar = nullptr;
    QList<int> *queue = nullptr;
    APngAnimationLabel *mark = nullptr;
    const char *queueName = "";
    const char *markName = "";
};

APkingWidget::APkingWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    kwogroup::ensurePkPictures();
    // The board is painted: one rounded plate, each team's half inside it.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(BoardHeight);

    m_ownEmblem = new AEmblemAnimalWidget(this);
    m_opponentEmblem = new AEmblemAnimalWidget(this);
    m_opponentEmblem->setEmblemImage(QStringLiteral("imageDir:/groupRoom/pk/emblem_fox_small.png"));
    m_opponentEmblem->setAnimalImage(QStringLiteral("imageDir:/groupRoom/pk/fox_small.png"));

    m_ownName = plainLabel(QStringLiteral("熊猫队"), "color: #FFFFFF;font-weight: 500;font-size: 15px;padding:0px;",
                           this);
    const QString tagPicture = QStringLiteral("imageDir:/groupRoom/pk/bg_my_team.png");
    auto *tag = new QLabel(QStringLiteral("我组"), this);
    tag->setTextFormat(Qt::PlainText);
    // The border image is stretched to the label, so the label takes the picture's own size to
    // show it undistorted.
    tag->setFixedSize(QPixmap(tagPicture).size());
    tag->setAlignment(Qt::AlignCenter);
    tag->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 0.5);font-weight: 500;font-size: 12px;"
                                      "border-image:url(%1)")
                           .arg(tagPicture));
    m_opponentName = plainLabel(QStringLiteral("红狐队"),
                                "padding:0px;color: #FFFFFF;font-weight: 500;font-size: 15px;", this);
    m_ownScore = plainLabel(QStringLiteral("2"), kPillStyle, this);
    m_ownScore->setAlignment(Qt::AlignCenter);
    m_opponentScore = plainLabel(QStringLiteral("8"), kPillStyle, this);
    m_opponentScore->setAlignment(Qt::AlignCenter);
    // Equal fixed widths keep the VS in the middle of its row, whether a score has one digit or
    // three.
    for (QLabel *pill : {m_ownScore, m_opponentScore})
        pill->setFixedWidth(ScorePillWidth);
    m_vs = new ABorderLabel(QStringLiteral("imageDir:/groupRoom/pk/VS_small.png"), true, this);
    // In QBoxLayout::Direction 0 is LeftToRight and 1 is RightToLeft, so the two bars are given
    // opposite directions.
    m_ownBar = new AProgressBar(QBoxLayout::Direction(0), this);
    m_ownBar->setObjectName(QStringLiteral("pkOwnBar"));
    m_ownBar->setValue(0);
    m_opponentBar = new AProgressBar(QBoxLayout::Direction(1), this);
    m_opponentBar->setObjectName(QStringLiteral("pkOpponentBar"));
    m_opponentBar->setValue(0);
    m_ownBar->setFixedHeight(12);
    m_opponentBar->setFixedHeight(12);
    m_opponentBar->setBarColor(QColor(0xFF, 0x5D, 0x5D));
    m_ownCorrect = new APngAnimationLabel(QStringLiteral("imageDir:/groupRoom/pk/apng/correct_left.png"), this);
    m_opponentCorrect = new APngAnimationLabel(QStringLiteral("imageDir:/groupRoom/pk/apng/correct_right.png"), this);
    // A "+1" shows over its bar only while it runs.
    for (APngAnimationLabel *mark : {m_ownCorrect, m_opponentCorrect}) {
        // The mark is at least 60 by 40: a frame of 50 by 80 gives 60 by 80, and a movie that has
        // no frame yet gives 60 by 40.
        if (mark->movie())
            mark->setFixedSize(mark->movie()->frameRect().size().expandedTo(QSize(60, 40)));
        // The mark lies on top of the board while it plays, so clicks have to pass through it.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->hide();
    }

    // Central column.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *names = new QHBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->addWidget(m_ownName);
    names->addWidget(tag);
    names->addStretch();
    names->addWidget(m_opponentName);
    column->addLayout(names);
    // The VS stands on the line between the halves, each score in its own.
    auto *scores = new QHBoxLayout;
    scores->setSpacing(6);
    scores->addStretch();
    scores->addWidget(m_ownScore);
    scores->addWidget(m_vs);
    scores->addWidget(m_opponentScore);
    scores->addStretch();
    column->addLayout(scores);
    auto *bars = new QHBoxLayout;
    bars->setSpacing(0);
    bars->addWidget(m_ownBar);
    bars->addWidget(m_opponentBar);
    column->addLayout(bars);

    // Only the emblems and the central column are in the board's layout. The column has the
    // stretch, so it takes all the width that the emblems leave.
    auto *strip = new QHBoxLayout(this);
    strip->setContentsMargins(14, 6, 14, 8);
    strip->setSpacing(12);
    strip->addWidget(m_ownEmblem, 0, Qt::AlignVCenter);
    strip->addLayout(column, 1);
    strip->addWidget(m_opponentEmblem, 0, Qt::AlignVCenter);

    m_ownNumber = new AnimationNum(this);
    m_ownNumber->setFixedSize(48, 48);
    m_opponentNumber = new AnimationNum(this);
    m_opponentNumber->setFixedSize(48, 48);
    // The numbers show only while they count up over their hidden pills.
    m_ownNumber->hide();
    m_opponentNumber->hide();
    m_victory = new APngAnimationLabel(QLatin1String(kVictory), this);
    m_comeOn = new APngAnimationLabel(QLatin1String(kComeOn), this);

    m_warmUp = AudioPlayer::createEffectPlayer(QStringLiteral("correctAddOne.wav"), true, this);

    connect(m_ownCorrect, &APngAnimationLabel::movieFinished, this, [this] { onCorrectFinished(true); });
    connect(m_opponentCorrect, &APngAnimationLabel::movieFinished, this, [this] { onCorrectFinished(false); });
    connect(m_victory, &APngAnimationLabel::movieFinished, this, [this] { onResultAnimationFinished(m_victory); });
    connect(m_comeOn, &APngAnimationLabel::movieFinished, this, [this] { onResultAnimationFinished(m_comeOn); });
    // This is the way a draw can report its end, since updateScore leaves m_victoryShown null then
    // and no result label emits the signal.
    connect(m_ownEmblem, &AEmblemAnimalWidget::sigResultAnimationFinished, this, &APkingWidget::singlePkFinished);
    // The pill takes over from the number once the count has ended: its text becomes visible again
    // and is set to the number's value. Until then the pill still holds the old score.
    connect(m_ownNumber, &AnimationNum::sigAnimationFinished, this, [this] {
        m_ownNumber->hide();
        m_ownScore->setStyleSheet(QLatin1String(kPillStyle));
        m_ownScore->setText(QString::number(m_ownNumber->num()));
    });
    connect(m_opponentNumber, &AnimationNum::sigAnimationFinished, this, [this] {
        m_opponentNumber->hide();
        m_opponentScore->setStyleSheet(QLatin1String(kPillStyle));
        m_opponentScore->setText(QString::number(m_opponentNumber->num()));
    });
}

void APkingWidget::setPkData(const QVariantMap &pkData)
{
    const QVariantMap groupPk = mapOf(pkData, "groupPk");
    const QVariantMap state = mapOf(pkData, "pkData");
    const QVariantMap totals = mapOf(state, "totalResult");
    const QVariantMap current = mapOf(state, "currentResult");

    m_ownName->setText(groupPk.value(QStringLiteral("groupName")).toString());
    m_opponentName->setText(groupPk.value(QStringLiteral("pkGroupName")).toString());
    m_ownScore->setText(QString::number(totals.value(QStringLiteral("groupScore")).toInt()));
    m_opponentScore->setText(QString::number(totals.value(QStringLiteral("pkGroupScore")).toInt()));
    // The icon name replaces %1, so "cat" leads to imageDir:/groupRoom/pk/animal/cat_small.png.
    const QString animal = QStringLiteral("imageDir:/groupRoom/pk/animal/%1_small.png");
    m_ownEmblem->setAnimalImage(animal.arg(groupPk.value(QStringLiteral("groupIconName")).toString()));
    m_opponentEmblem->setAnimalImage(animal.arg(groupPk.value(QStringLiteral("pkGroupIconName")).toString()));

    const int total = current.value(QStringLiteral("total")).toInt();
    // Without a positive total the bars keep the range they have; a range from 0 to 0 would leave
    // them nothing to show.
    if (total > 0) {
        m_ownBar->setRange(0, total);
        m_opponentBar->setRange(0, total);
    }
    const int win = current.value(QStringLiteral("win")).toInt();
    const int pkWin = current.value(QStringLiteral("pkWin")).toInt();
    // The values are copied into the lambda because pkData may be gone when it runs. With this as
    // the context object, Qt drops the call if the board is destroyed within the 500 ms.
    QTimer::singleShot(500, this, [this, win, pkWin] {
        m_ownBar->setValue(win);
        m_opponentBar->setValue(pkWin);
    });
}

namespace {
// The most points a bar shows.
constexpr qint64 kMaxPoints = 1000000;

// A member of a score event within [min, kMaxPoints]; a missing one is 0.
std::optional<qint64> points(const QVariantMap &event, const char *key, qint64 min)
{
    const QVariant value = event.value(QLatin1String(key));
    if (!value.isValid())
        return 0;
    // No value comes back for a number outside the limits, which differs from the 0 of a missing
    // key: addScore drops the event in the first case and goes on in the second.
    return kwo::WholeNumber::of(value, min, kMaxPoints);
}
} // namespace

// Group type 1 is the own team and 2 the opponent. Any other type gives a Side with null pointers,
// so a caller that passes on outside data must check bar first.
APkingWidget::Side APkingWidget::side(int groupType)
{
    Side s;
    if (groupType == 1) {
        s = {m_ownBar, &m_ownQueue, m_ownCorrect, "m_queueMyScore", "m_pPngCorrectLeft"};
    } else if (groupType == 2) {
        s = {m_opponentBar, &m_opponentQueue, m_opponentCorrect, "m_queuePkScore", "m_pPngCorrectRight"};
    }
    return s;
}

// Handles an answer in four steps: drop events of another exercise, find the team, widen the bar
// if the total has grown, then queue the value to reach. The bar itself moves later, in
// onCorrectFinished, except when a range is widened with no points won.
void APkingWidget::addScore(const QVariantMap &event)
{
    const QString current = kwogroup::MemberPicture::idText(qApp->property(kwo::appkey::ExciseLogId));
    const QString logId = kwogroup::MemberPicture::idText(event.value(QStringLiteral("logId")));
    if (current != logId) {
        qDebug().noquote() << "[ Function:"
                           << "APkingWidget::addScore"
                           << "Line:" << __LINE__ << "] ="
                           << "nCurrentLogId:" + current + " nLogId:" + logId + " logId not same";
        return;
    }
    const Side s = side(event.value(QStringLiteral("groupType")).toInt());
    if (!s.bar)
        return;
    // The points are read within the bar's possible range before they are
    // added; an event that carries others is dropped.
    const std::optional<qint64> total = points(event, "total", 0);
    const std::optional<qint64> judged = points(event, "judge", -kMaxPoints);
    if (!total || !judged) {
        qDebug() << "APkingWidget::addScore"
                 << "points out of range: ignored";
        return;
    }
    bool widened = false;
    // The range only ever grows here, so an event with a smaller or missing total cannot shrink
    // the bar. resetScore brings it back to 1.
    if (s.bar->maximum() < *total) {
        s.bar->setRange(0, int(*total));
        widened = true;
    }
    // kMaxPoints lies far below the limit of int, so these casts lose nothing.
    const int judge = int(*judged);
    const int value = s.bar->value() + judge;
    // Without points won there is no mark to play and nothing is queued. The value is set at once,
    // and only if the range has just changed.
    if (judge <= 0) {
        if (widened)
            s.bar->setValue(value);
        return;
    }
    // The newest value waiting decides where the next answer lands, so that
    // answers in quick succession each add their own points.
    // Never beyond the bar's end, however many answers come.
    const int next = qMin((s.queue->isEmpty() ? s.bar->value() : s.queue->last()) + judge, s.bar->maximum());
    const QString queueName = QLatin1String(s.queueName);
    if (s.queue->isEmpty()) {
        qDebug().noquote() << "[ Function:"
                           << "APkingWidget::addScore"
                           << "Line:" << __LINE__
                           << "] =" << queueName + (s.bar == m_ownBar ? " is empty" : " isEmpty");
        qDebug().noquote() << "[ Function:"
                           << "APkingWidget::addScore"
                           << "Line:" << __LINE__ << "] =" << queueName + " enqueue:" << next;
        s.queue->append(next);
        // The end of the running mark will take this value from the queue, so starting the mark
        // again would only cut it short.
        if (s.mark->state() == QMovie::Running)
            return;
        qDebug().noquote() << "[ Function:"
                           << "APkingWidget::addScore"
                           << "Line:" << __LINE__ << "] =" << QLatin1String(s.markName) + " start";
        // The sound belongs to the first mark of a series; the marks that onCorrectFinished
        // restarts play without it.
        AudioPlayer::playEffect(QStringLiteral("correctAddOne.wav"));
        startMark(s.mark);
        return;
    }
    qDebug().noquote() << "[ Function:"
                       << "APkingWidget::addScore"
                       << "Line:" << __LINE__ << "] =" << queueName + " enqueue:" << next;
    // A value is already waiting, so its mark will end in onCorrectFinished, which then plays the
    // mark again for this one.
    s.queue->append(next);
}

// Each finished mark brings one queued value to the bar. With 5, 6 waiting, the first end sets 5
// and restarts the mark, and the second sets 6 and hides it.
void APkingWidget::onCorrectFinished(bool own)
{
    const Side s = side(own ? 1 : 2);
    // resetScore may have emptied the queue in the meantime, and takeFirst must not be called on
    // an empty list.
    if (s.queue->isEmpty())
        return;
    const int value = s.queue->takeFirst();
    qDebug().noquote() << "[ Function:"
                       << "APkingWidget::onCorrectFinished"
                       << "Line:" << __LINE__ << "] =" << QLatin1String(s.queueName) + " dequeue:" << value;
    s.bar->setValue(value);
    if (!s.queue->isEmpty()) {
        qDebug().noquote() << "[ Function:"
                           << "APkingWidget::onCorrectFinished"
                           << "Line:" << __LINE__ << "] ="
                           << (own ? QStringLiteral(" m_queueMyScore is not empty,m_pPngCorrectLeft start")
                                   : QStringLiteral(" m_queuePkScore is not empty ,m_pPngCorrectRightstart"));
        startMark(s.mark);
    } else {
        s.mark->hide();
    }
}

// Status 1 means that the own team won, 2 that the opponent won and 3 a draw. Any other status is
// stored but starts no animation. The totals shown by the pills come from the result itself and
// are not added up here.
void APkingWidget::updateScore(const QVariantMap &result)
{
    const int groupScore = result.value(QStringLiteral("groupScore")).toInt();
    const int pkGroupScore = result.value(QStringLiteral("pkGroupScore")).toInt();
    m_status = result.value(QStringLiteral("status")).toInt();
    if (m_status == 1 || m_status == 2) {
        const bool won = m_status == 1;
        // m_victory stands over the own emblem and m_comeOn over the opponent's, whatever they
        // show. A defeat therefore swaps the movies and not the labels: with status 2, m_comeOn
        // plays the victory picture and becomes m_victoryShown.
        m_victory->setMovieFile(QLatin1String(won ? kVictory : kComeOn));
        m_comeOn->setMovieFile(QLatin1String(won ? kComeOn : kVictory));
        m_victoryShown = won ? m_victory : m_comeOn;
        // Only the winner's score counts up; the other pill keeps its text.
        QLabel *pill = won ? m_ownScore : m_opponentScore;
        AnimationNum *number = won ? m_ownNumber : m_opponentNumber;
        pill->setStyleSheet(QLatin1String(kPillHiddenStyle));
        number->setNum(won ? groupScore : pkGroupScore);
        number->show();
        number->raise();
        number->startAnimation();
        // The pictures may have changed the labels' sizes, so they are centred again before they
        // are shown.
        placeResultAnimations();
        for (APngAnimationLabel *label : {m_victory, m_comeOn}) {
            label->show();
            label->raise();
            label->start();
        }
    } else if (m_status == 3) {
        // With no victory label set, a result movie that ends late cannot emit singlePkFinished
        // for the draw.
        m_victoryShown = nullptr;
        m_ownEmblem->showDraw();
        m_opponentEmblem->showDraw();
        m_ownScore->setStyleSheet(QLatin1String(kPillHiddenStyle));
        m_opponentScore->setStyleSheet(QLatin1String(kPillHiddenStyle));
        for (AnimationNum *number : {m_ownNumber, m_opponentNumber}) {
            number->setNum(number == m_ownNumber ? groupScore : pkGroupScore);
            number->show();
            number->raise();
            number->startAnimation();
        }
    }
}

void APkingWidget::onResultAnimationFinished(APngAnimationLabel *label)
{
    label->hide();
    // Both result labels end here, but only the one with the victory picture reports the result,
    // so listeners get one signal for the pair. The pointer is cleared before the signal, so a
    // slot may start the next result at once.
    if (label == m_victoryShown && (m_status == 1 || m_status == 2)) {
        m_victoryShown = nullptr;
        emit singlePkFinished();
    }
}

// Call this before the first answers of a new exercise. The range shrinks to 1, so that addScore
// can widen it to the new total.
void APkingWidget::resetScore()
{
    for (AProgressBar *bar : {m_ownBar, m_opponentBar}) {
        bar->setRange(0, 1);
        bar->setValue(0);
    }
    // The queues are emptied before the marks stop, so a finish reported by a stopping mark finds
    // nothing to move onto the cleared bar.
    m_ownQueue.clear();
    m_opponentQueue.clear();
    for (APngAnimationLabel *mark : {m_ownCorrect, m_opponentCorrect}) {
        mark->stop();
        mark->hide();
    }
}

// Defined here because the header only declares ABorderLabel, and turning its pointer into a
// QWidget pointer needs the full class.
QWidget *APkingWidget::vsBadge() const
{
    return m_vs;
}

void APkingWidget::startMark(APngAnimationLabel *mark)
{
    // The bars may have moved since the last mark, so the place is worked out anew for each start.
    placeMarks();
    mark->show();
    mark->raise();
    mark->start();
}

void APkingWidget::placeMarks()
{
    // Each "+1" rises over the outer part of its own bar, inside the board
    // and clear of the scores beside the VS.
    const QRect own(m_ownBar->mapTo(this, QPoint(0, 0)), m_ownBar->size());
    const QRect opponent(m_opponentBar->mapTo(this, QPoint(0, 0)), m_opponentBar->size());
    // An own bar that starts at 100 and is 200 wide gives 160, so a mark 60 wide starts at 130.
    // The opponent's mark is measured in the same way from the right end.
    const int ownX = own.left() + own.width() * 3 / 10;
    const int opponentX = opponent.right() - opponent.width() * 3 / 10;
    // The mark's lower edge sits at the bar's lower edge. A mark taller than the space above is
    // held at 0, so its top is not cut off.
    m_ownCorrect->move(ownX - m_ownCorrect->width() / 2, qMax(0, own.bottom() - m_ownCorrect->height()));
    m_opponentCorrect->move(opponentX - m_opponentCorrect->width() / 2,
                            qMax(0, opponent.bottom() - m_opponentCorrect->height()));
}

void APkingWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset puts the 1 pixel outline fully inside the widget, where its outer half
    // would otherwise be cut off.
    const QRectF board = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath plate;
    plate.addRoundedRect(board, BoardRadius, BoardRadius);
    // The halves are plain rectangles; the clip gives them the plate's round corners.
    painter.setClipPath(plate);
    const qreal middle = board.center().x();
    QLinearGradient own(0, 0, 0, height());
    own.setColorAt(0, QColor(0x0A, 0x3C, 0xE8));
    own.setColorAt(1, QColor(0x0A, 0x22, 0x8C));
    painter.fillRect(QRectF(board.left(), board.top(), middle - board.left(), board.height()), own);
    QLinearGradient opponent(0, 0, 0, height());
    opponent.setColorAt(0, QColor(0xC8, 0x2A, 0x4E));
    opponent.setColorAt(1, QColor(0x7A, 0x12, 0x34));
    painter.fillRect(QRectF(middle, board.top(), board.right() - middle, board.height()), opponent);
    // The clip has to go before the outline is drawn, or it would cut away the outer half of the
    // line.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(plate);
}

// The target may sit deeper in the board, so its centre is first mapped to board coordinates; the
// moving widget must be a direct child of the board. A target of 44 by 20 at (100, 20) has its
// centre at (121, 29), so a widget of 48 by 48 goes to (97, 5).
void APkingWidget::centreOn(QWidget *moving, QWidget *target)
{
    const QPoint centre = target->mapTo(this, target->rect().center());
    moving->move(centre - QPoint(moving->width() / 2, moving->height() / 2));
}

void APkingWidget::placeResultAnimations()
{
    centreOn(m_victory, m_ownEmblem);
    centreOn(m_comeOn, m_opponentEmblem);
    // The numbers count up over their hidden pills.
    centreOn(m_ownNumber, m_ownScore);
    centreOn(m_opponentNumber, m_opponentScore);
    placeMarks();
}

// No layout moves the floating labels, so they have to follow their emblems, pills and bars here.
void APkingWidget::resizeEvent(QResizeEvent *event)
{
    ABaseStyleWidget::resizeEvent(event);
    placeResultAnimations();
}

void APkingWidget::showEvent(QShowEvent *event)
{
    Q_UNUSED(event)
}
