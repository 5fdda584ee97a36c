/*
 * Builds a translucent rounded frame that fills the widget, with a loading indicator centred in
 * it, and switches both together on request.
 */
#include "mainwindow/CoverWidget.h"

#include "widgets/Loading.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

CoverWidget::CoverWidget(QWidget *parent)
    : QWidget(parent)
{
    resize(1024, 728);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("backframe"));
    // The id selector limits the style to this frame; a plain QFrame rule would also reach frames
    // nested inside it.
    frame->setStyleSheet(QStringLiteral("QFrame#backframe{background-color:rgba(0, 0, 0, 50);border-radius:8px}"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setAlignment(Qt::AlignCenter);
    m_loading = new kwowidgets::Loading(frame);
    m_loading->setText(QStringLiteral("加载中"));
    inner->addWidget(m_loading, 0, Qt::AlignCenter);
}

void CoverWidget::setLoadingVisible(bool show)
{
    // isHidden() tells whether this widget itself was hidden, whatever its parent's state.
    // isVisible() would stay false under a hidden parent and let repeated requests through.
    if (show && isHidden()) {
        m_loading->show();
        this->show();
        // Siblings created or raised later would otherwise cover it.
        raise();
    } else if (!show && !isHidden()) {
        m_loading->hide();
        hide();
    }
}
