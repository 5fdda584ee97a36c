#include "livingroom/KickOffNotice.h"

#include "widgets/AMaskPopWidget.h"
#include "widgets/AboveSiblings.h"

#include <QKeyEvent>
#include <QTimer>

KickOffNotice::KickOffNotice(QWidget *popupParent, QObject *parent)
    : QObject(parent)
    , m_popupParent(popupParent)
{
}

bool KickOffNotice::isOpen() const
{
    return bool(m_pop);
}

AMaskPopWidget *KickOffNotice::pop() const
{
    return m_pop;
}

void KickOffNotice::show()
{
    if (!m_cover) {
        m_cover = new QWidget(m_popupParent);
        m_cover->setObjectName(QStringLiteral("kickOffCover"));
        m_cover->setAttribute(Qt::WA_StyledBackground);
        m_cover->setStyleSheet(QStringLiteral("background:black;"));
        new AboveSiblings(m_cover, AboveSiblings::WayOut);
    }
    m_cover->setGeometry(0, 0, m_popupParent->width(), m_popupParent->height());
    m_cover->show();
    m_cover->raise();

    m_pop = new AMaskPopWidget(m_popupParent);
    m_pop->setObjectName(QStringLiteral("kickOffPop"));
    new AboveSiblings(m_pop, AboveSiblings::WayOut);
    m_pop->setModal(true);
    m_pop->setFixedSize(m_popupParent->size());
    m_pop->move(0, 0);
    m_pop->setText(QStringLiteral("账号已在别处登陆,无法继续观看直播"));
    m_pop->setPopType(0);
    m_pop->setButtonText(QStringLiteral("重新登录"));
    // The pop-up parent's dialogs do not end on Escape by themselves; here
    // Escape counts as accepting, and the dialog takes the keyboard.
    m_pop->installEventFilter(this);
    m_pop->setFocusPolicy(Qt::StrongFocus);
    QTimer::singleShot(0, m_pop.data(), [pop = m_pop.data()]() { pop->setFocus(); });
}

bool KickOffNotice::exec()
{
    if (!m_pop)
        return false;
    QPointer<KickOffNotice> self(this);
    m_pop->exec();
    if (!self)
        return false;
    // The dialog ended any way (Esc too) counts as accepted: a dead login
    // would otherwise leave the student on a black window.
    if (m_pop) {
        m_pop->deleteLater();
        m_pop = nullptr;
    }
    return true;
}

bool KickOffNotice::eventFilter(QObject *watched, QEvent *event)
{
    // The event's kind first: the dialog's last events (its hide, as it is
    // destroyed) come when it is a dialog no more, which m_pop must not be
    // read as.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_pop
        && watched == m_pop) {
        m_pop->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
