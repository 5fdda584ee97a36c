/*
 * Shows a short text in a bubble centred over a host widget and closes it when a timer runs out.
 * One shared toast serves all calls to showOver, which moves it to the new host, fits it to the
 * host's area, sets the text and raises it. The toast follows its host through a connection to
 * destroyed, so that it can leave before the host deletes its children.
 */
#include "widgets/AToastWidget.h"

#include <common/DisplayText.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QPointer<AToastWidget> &sharedToast()
{
    static QPointer<AToastWidget> toast;
    return toast;
}

// Runs at the start of the application object's destruction, while widgets
// can still be deleted safely.
void deleteSharedToast()
{
    delete sharedToast().data();
}

} // namespace

AToastWidget *AToastWidget::instance()
{
    QPointer<AToastWidget> &toast = sharedToast();
    if (!toast) {
        toast = new AToastWidget;
        // Registered again for each new toast; a further run finds a null pointer, and deleting
        // that does nothing.
        qAddPostRoutine(deleteSharedToast);
    }
    return toast;
}

void AToastWidget::showOver(QWidget *host, const QString &text)
{
    if (!host)
        return;
    AToastWidget *toast = instance();
    // The host comes first because showToast wraps to its width. Changing the parent hides a
    // widget, hence the show() below.
    toast->setParentWidget(host);
    toast->setGeometry(host->rect());
    toast->showToast(text);
    toast->show();
    toast->raise();
}

AToastWidget::AToastWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    setObjectName("toast");
    setStyleSheet("background:transparent");
    setAttribute(Qt::WA_TransparentForMouseEvents);

    m_inner = new QWidget(this);
    m_inner->setObjectName("innerWidget");
    // The leading dot matches plain QWidget only, so the label gets no bubble background of its
    // own.
    m_inner->setStyleSheet(".QWidget{background: rgba(0,0,0,0.7);border-radius: 19px;}"
                           "QLabel{font-size: 16px;color: #FFFFFF;font-weight: 600;}");
    m_inner->setFixedHeight(38);
    m_inner->setAttribute(Qt::WA_StyledBackground);
    auto *bubble = new QHBoxLayout(m_inner);
    bubble->setContentsMargins(12, 8, 12, 8);
    bubble->setSpacing(10);
    m_label = new QLabel(m_inner);
    m_label->setObjectName("toastText");
    // Markup in the text is shown literally.
    m_label->setTextFormat(Qt::PlainText);
    bubble->addWidget(m_label);

    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_inner);
    row->addStretch();
    auto *outer = new QVBoxLayout(this);
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();

    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        m_hideTimer.stop();
        close();
    });
}

AToastWidget::~AToastWidget()
{
    qDebug() << "AToastWidget::~AToastWidget()";
    detachFromHost();
}

void AToastWidget::detachFromHost()
{
    // Without this, the end of a former host would pull the toast off its present one.
    if (m_hostWatch)
        disconnect(m_hostWatch);
    m_hostWatch = {};
}

void AToastWidget::setParentWidget(QWidget *host)
{
    detachFromHost();
    setParent(host);
    if (host) {
        m_hostWatch = connect(host, &QObject::destroyed, this, [this] {
            m_hostWatch = {};
            setParent(nullptr);
        });
    }
}

void AToastWidget::showToast(const QString &text)
{
    // Applies the style sheet's font now, so that the metrics measure the text as it will be
    // drawn.
    m_label->ensurePolished();
    const QFontMetrics metrics(m_label->font());
    const int textWidth = metrics.horizontalAdvance(text);
    QWidget *host = parentWidget();
    // A host 300 wide leaves 260 for the text; a text of 500 then wraps. Without a host the result
    // is 0, and the text is elided instead.
    const int available = host ? host->width() - 40 : 0;
    const bool wrap = available > 0 && available < textWidth;
    m_label->setWordWrap(wrap);
    if (wrap) {
        // A text wider than the host goes on over more lines, so that all of
        // it can be read; the bubble grows with it.
        m_label->setText(text);
        m_label->setFixedWidth(available);
        // The 16 is the bubble's top and bottom margin of 8 each.
        m_inner->setFixedHeight(m_label->heightForWidth(available) + 16);
    } else {
        // Undoes the fixed width an earlier wrapped text left on the label.
        m_label->setMinimumWidth(0);
        m_label->setMaximumWidth(QWIDGETSIZE_MAX);
        m_inner->setFixedHeight(38);
        m_label->setText(available < textWidth ? metrics.elidedText(text, Qt::ElideRight, qMax(0, available)) : text);
    }
    m_label->setToolTip(kwo::DisplayText::toolTip(text));
    // Starting a running timer restarts it, so a new text gets its full time.
    m_hideTimer.start(m_lifeMs);
}

QString AToastWidget::displayedText() const
{
    return m_label->text();
}
