/*
 * Builds three checkable buttons in an exclusive group and uses the group id, 0 to 2, as the
 * Definition_Type value. A newly checked button goes through onDefinitionChanged() and out as
 * sigDefinitionChanged() with its text. A click also closes the popup, whereas
 * setCurrentDefinition() changes the choice silently.
 */
#include "widgets/ADefinitionPopWidget.h"

#include <trellis/ATextButton.h>

#include <QButtonGroup>
#include <QVBoxLayout>

ADefinitionPopWidget::ADefinitionPopWidget(QWidget *parent)
    : ABasePopWidget(parent, Qt::AlignTop, -1)
    , m_group(new QButtonGroup(this))
{
    // Queued connections need the type registered by this name to carry it in
    // sigDefinitionChanged().
    qRegisterMetaType<Definition_Type>("Definition_Type");
    m_group->setExclusive(true);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(40, 20, 40, 20);
    layout->setSpacing(16);
    addContentLayout(layout);

    struct Choice
    {
        const char *text;
        bool checked;
        bool visible;
    };
    const Choice choices[] = {{"高清", true, true}, {"标清", false, true}, {"极速", false, false}};
    for (int id = 0; id < 3; ++id) {
        auto *button = new ATextButton(this);
        button->setCheckable(true);
        button->setHoverColor(Qt::white);
        button->setPressColor(Qt::white);
        button->setBorderWidth(0);
        button->setFontSize(18);
        button->updateStyle();
        button->setText(QString::fromUtf8(choices[id].text));
        button->setChecked(choices[id].checked);
        button->setVisible(choices[id].visible);
        m_group->addButton(button, id);
        layout->addWidget(button);
    }

    // Connected after the loop, so the initial check emits nothing.
    connect(m_group, &QButtonGroup::idToggled, this, &ADefinitionPopWidget::onDefinitionChanged);
    // Clicking the choice that is already checked toggles nothing but still closes the popup.
    connect(m_group, qOverload<QAbstractButton *>(&QButtonGroup::buttonClicked), this, [this](QAbstractButton *button) {
        if (button->isChecked())
            close();
    });
}

void ADefinitionPopWidget::setButtonVisible(int id, bool visible)
{
    if (QAbstractButton *b = m_group->button(id))
        b->setVisible(visible);
}

void ADefinitionPopWidget::setCurrentDefinition(int id)
{
    QAbstractButton *b = m_group->button(id);
    if (!b)
        return;
    // Restoring the previous state, not plain false, keeps a block that a caller had already set.
    const bool blocked = m_group->blockSignals(true);
    b->setChecked(true);
    m_group->blockSignals(blocked);
}

int ADefinitionPopWidget::currentDefinition() const
{
    return m_group->checkedId();
}

QAbstractButton *ADefinitionPopWidget::button(int id) const
{
    return m_group->button(id);
}

void ADefinitionPopWidget::onDefinitionChanged(int id, bool checked)
{
    // In an exclusive group one change toggles two buttons, the old one off and the new one on;
    // only the second is reported.
    if (!checked)
        return;
    QAbstractButton *checkedButton = m_group->checkedButton();
    emit sigDefinitionChanged(Definition_Type(id), checkedButton ? checkedButton->text() : QString());
}
