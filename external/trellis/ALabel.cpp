/*
 * Shows a small dark tip next to a label while the mouse is over it. setTipInfo stores the text
 * and side, enterEvent opens the tip if there is text, and leaveEvent hides it. The tip window is
 * made on first use and then reused.
 */
#include "trellis/ALabel.h"

ALabel::ALabel(QWidget *parent)
    : QLabel(parent)
{
}

ALabel::ALabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

ALabel::~ALabel()
{
    delete m_tip;
}

void ALabel::setTipInfo(const QString &text, Qt::Alignment alignment)
{
    m_tipText = text;
    m_tipAlignment = alignment;
    if (m_tip && m_tip->isVisible())
        showTip();
}

void ALabel::tipInvisible()
{
    m_tipText.clear();
    if (m_tip)
        m_tip->hide();
}

bool ALabel::isTipShown() const
{
    return m_tip && m_tip->isVisible();
}

void ALabel::enterEvent(QEvent *event)
{
    if (!m_tipText.isEmpty())
        showTip();
    QLabel::enterEvent(event);
}

void ALabel::leaveEvent(QEvent *event)
{
    if (m_tip)
        m_tip->hide();
    QLabel::leaveEvent(event);
}

void ALabel::showTip()
{
    if (!m_tip) {
        // Made without a parent so that it is a window of its own; the destructor therefore has to
        // delete it.
        m_tip = new QLabel;
        m_tip->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        m_tip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_tip->setTextFormat(Qt::PlainText); // tips show names from the server as they stand
        m_tip->setStyleSheet("background: rgba(0, 0, 0, 0.7);color:#FFFFFF;font-size:14px;"
                             "border-radius:4px;padding:4px 8px 4px 8px;");
    }
    m_tip->setText(m_tipText);
    // The size must follow the new text before the position is worked out from it.
    m_tip->adjustSize();
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QSize tip = m_tip->size();
    // Centred above with a gap of 4: a label at x 200, 100 wide, puts a tip 60 wide at 220.
    QPoint at(topLeft.x() + (width() - tip.width()) / 2, topLeft.y() - tip.height() - 4);
    if (m_tipAlignment & Qt::AlignBottom)
        at.setY(topLeft.y() + height() + 4);
    else if (m_tipAlignment & Qt::AlignLeft)
        at = QPoint(topLeft.x() - tip.width() - 4, topLeft.y() + (height() - tip.height()) / 2);
    else if (m_tipAlignment & Qt::AlignRight)
        at = QPoint(topLeft.x() + width() + 4, topLeft.y() + (height() - tip.height()) / 2);
    m_tip->move(at);
    m_tip->show();
}
