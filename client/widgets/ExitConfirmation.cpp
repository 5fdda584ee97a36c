/*
 * Creates a room's exit question on the first open() and reuses it afterwards, passing its
 * acceptance on as accepted(). hide() takes it away without that signal.
 */
#include "widgets/ExitConfirmation.h"

#include "widgets/AMaskPopWidget.h"
#include "widgets/AboveSiblings.h"

#include <trellis/AColorRadiusButton.h>
#include <trellis/AImageButton.h>

ExitConfirmation::ExitConfirmation(QWidget *host, const QString &question, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_question(question)
{
}

void ExitConfirmation::open()
{
    // The QPointer turns null if the mask is destroyed, and the next open() builds another.
    // Connecting in here gives each mask one connection, however often it is opened.
    if (!m_pop) {
        m_pop = new AMaskPopWidget(m_host);
        m_pop->setObjectName(QStringLiteral("exitConfirmPop"));
        m_pop->confirmButton()->setObjectName(QStringLiteral("exitConfirmButton"));
        m_pop->cancelButton()->setObjectName(QStringLiteral("exitCancelButton"));
        connect(m_pop, &QDialog::accepted, this, &ExitConfirmation::accepted);
        // The way out stays above every pop-up, those opened after it too.
        new AboveSiblings(m_pop, AboveSiblings::WayOut);
    }
    if (m_pop->isVisible())
        return;
    emit aboutToOpen();
    m_pop->move(0, 0);
    // The size is read at each opening, so a host resized since the last one is covered again.
    m_pop->setFixedSize(m_host->size());
    m_pop->setText(m_question);
    m_pop->setPopType(1);
    m_pop->setButtonText(QStringLiteral("退出"));
    m_pop->show();
}

AMaskPopWidget *ExitConfirmation::pop() const
{
    return m_pop;
}

void ExitConfirmation::hide()
{
    if (m_pop)
        m_pop->hide();
}
