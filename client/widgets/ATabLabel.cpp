/*
 * The layout has no margins, so the content fills the button and becomes its child.
 */
#include "widgets/ATabLabel.h"

#include <QHBoxLayout>

ATabLabel::ATabLabel(QWidget *content, QWidget *parent)
    : QPushButton(parent)
    , m_content(content)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content);
}
