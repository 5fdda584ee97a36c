/*
 * Switches a question between a full cover of its parent and a bare card in one corner, depending
 * on which sibling pop-ups are shown. An event filter on the question, its parent and its siblings
 * calls place() when one of them changes. place() collects the pop-ups, counts the controls each
 * corner would cover and takes the best corner. The filter returns false throughout, so the
 * watched widgets still get their events.
 */
#include "widgets/ClearOfControls.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QChildEvent>
#include <QEvent>
#include <QLineEdit>
#include <QPainterPath>
#include <QRegion>
#include <QTextEdit>
#include <QWidget>

#include <climits>

namespace {

constexpr int kEdgeMargin = 20;
constexpr int kCardRadius = 16;

// What a pointer's click is meant for: buttons, sliders, text fields and
// pictures that show the pointing hand.
bool isControl(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w))
        return true;
    // WA_SetCursor limits this to widgets given a cursor of their own; cursor() also reports an
    // inherited one, which would count every child of a clickable picture.
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::PointingHandCursor;
}

} // namespace

ClearOfControls::ClearOfControls(QWidget *popUp, QWidget *card, const QList<QWidget *> &steady, int topMargin)
    : QObject(popUp)
    , m_popUp(popUp)
    , m_card(card)
    , m_topMargin(topMargin)
{
    for (QWidget *w : steady)
        m_steady.append(w);
    popUp->installEventFilter(this);
    QWidget *parent = popUp->parentWidget();
    // Without a parent there is nothing to cover: place() returns at once.
    if (!parent)
        return;
    parent->installEventFilter(this);
    for (QObject *sibling : parent->children())
        watch(sibling);
}

void ClearOfControls::watch(QObject *sibling)
{
    if (sibling != m_popUp && sibling->isWidgetType())
        sibling->installEventFilter(this);
}

QList<QWidget *> ClearOfControls::otherPopUps() const
{
    QList<QWidget *> popUps;
    QWidget *parent = m_popUp->parentWidget();
    if (!parent)
        return popUps;
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        // isHidden() looks at the sibling's own state, so one that was shown counts even while the
        // parent itself is not on screen. Separate windows take no room in the parent.
        if (!w || w == m_popUp || w->isHidden() || w->isWindow())
            continue;
        bool steady = false;
        for (const QPointer<QWidget> &s : m_steady)
            steady = steady || s == w;
        if (!steady)
            popUps.append(w);
    }
    return popUps;
}

int ClearOfControls::coveredControls(const QRect &place, const QList<QWidget *> &popUps) const
{
    QWidget *parent = m_popUp->parentWidget();
    int covered = 0;
    for (QWidget *popUp : popUps) {
        QList<QWidget *> widgets = popUp->findChildren<QWidget *>();
        // findChildren() returns descendants only, and the pop-up may itself be a control.
        widgets.prepend(popUp);
        for (QWidget *w : widgets) {
            if (!isControl(w) || !w->isVisibleTo(parent) || !w->isEnabled())
                continue;
            // Both rectangles are in parent coordinates; a partial overlap counts as a whole
            // control.
            if (place.intersects(QRect(w->mapTo(parent, QPoint(0, 0)), w->size())))
                ++covered;
        }
    }
    return covered;
}

void ClearOfControls::place()
{
    QWidget *parent = m_popUp->parentWidget();
    if (!parent || !m_card || m_placing)
        return;
    // Blocks a nested place() while the resizing and moving below send their events.
    m_placing = true;
    const QList<QWidget *> popUps = otherPopUps();
    m_cardOnly = !popUps.isEmpty();
    if (!m_cardOnly) {
        // A mask left from the card state would clip the full cover.
        m_popUp->clearMask();
        m_popUp->setFixedSize(parent->size());
        m_popUp->move(0, 0);
    } else {
        const QSize card = m_card->sizeHint().expandedTo(m_card->minimumSizeHint());
        const QRect area = parent->rect().adjusted(kEdgeMargin, m_topMargin + kEdgeMargin, -kEdgeMargin, -kEdgeMargin);
        // QRect's right() and bottom() are the last pixel inside, hence the + 1. In a 1000 x 600
        // parent with topMargin 50, a 300 x 200 card can start at x 20 or 680 and y 70 or 380.
        const QRect corners[] = {
            QRect(area.topLeft(), card), QRect(QPoint(area.right() + 1 - card.width(), area.top()), card),
            QRect(QPoint(area.left(), area.bottom() + 1 - card.height()), card),
            QRect(QPoint(area.right() + 1 - card.width(), area.bottom() + 1 - card.height()), card)};
        QRect best = corners[0];
        int fewest = INT_MAX;
        for (const QRect &corner : corners) {
            const int covered = coveredControls(corner, popUps);
            // The strict comparison keeps the earlier corner on a tie: counts of 2, 0, 1, 0 choose
            // the top right one.
            if (covered < fewest) {
                fewest = covered;
                best = corner;
            }
        }
        m_popUp->setFixedSize(best.size());
        m_popUp->move(best.topLeft());
        // Only the card's rounded face: no mask around it.
        QPainterPath face;
        face.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(best.size())), kCardRadius, kCardRadius);
        // The mask also limits the mouse, so clicks outside the rounded corners reach what lies
        // beneath.
        m_popUp->setMask(QRegion(face.toFillPolygon().toPolygon()));
    }
    m_placing = false;
}

bool ClearOfControls::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *parent = m_popUp->parentWidget();
    const QEvent::Type type = event->type();
    if (watched == parent) {
        if (type == QEvent::ChildAdded)
            watch(static_cast<QChildEvent *>(event)->child());
        // A pop-up deleted while shown goes without hiding first.
        else if ((type == QEvent::Resize || type == QEvent::ChildRemoved) && !m_popUp->isHidden())
            place();
        return false;
    }
    if (watched == m_popUp) {
        if (type == QEvent::Show)
            place();
        return false;
    }
    // A sibling moved to another parent keeps this filter, so its present parent is checked before
    // its events count.
    if ((type == QEvent::Show || type == QEvent::Hide) && !m_popUp->isHidden()
        && static_cast<QWidget *>(watched)->parentWidget() == parent)
        place();
    return false;
}
