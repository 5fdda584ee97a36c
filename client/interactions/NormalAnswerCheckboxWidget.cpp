/*
 * Shows a row of letter buttons with a submit button on a draggable panel and emits the chosen
 * letter on submit. Whether something is chosen is held by two things together: m_selectedButton
 * names the button last added or clicked, and the submit button's enabled flag tells whether that
 * button counts as chosen. Clicks on options change both, and the submit handler relies on the
 * flag. The mouse handlers move the panel by the distance from the last handled position.
 */
#include "interactions/NormalAnswerCheckboxWidget.h"

#include "interactions/CardResources.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The radius of 28 is half the 56 pixel side of an option button, which makes it a circle.
const char *const kOptionIdle = "QPushButton{background:#F5F5F5;border-radius:28px;font-size:20px;"
                                "font-weight:500;color:#666666;}";
const char *const kOptionSelected = "QPushButton{background:#1ED278;border-radius:28px;font-size:20px;"
                                    "font-weight:500;color:#FFFFFF;}";
const char *const kSubmitIdle = "QPushButton{background:#F5F5F5;border-radius:28px;font-size:18px;"
                                "color:#D5D5D5;}";
// Shown after a choice is taken back: the colours of kSubmitIdle with the font weight of
// kSubmitEnabled.
const char *const kSubmitIdleChosen = "QPushButton{background:#F5F5F5;border-radius:28px;font-size:18px;"
                                      "font-weight:500;color:#D5D5D5;}";
const char *const kSubmitEnabled = "QPushButton{background:#1ED278;border-radius:28px;font-size:18px;"
                                   "font-weight:500;color:#FFFFFF;}";

} // namespace

NormalAnswerCheckboxWidget::NormalAnswerCheckboxWidget(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    initUi();
}

void NormalAnswerCheckboxWidget::initUi()
{
    kwocards::ensureCardPictures();
    m_panel = new QWidget(this);
    m_panel->setFixedSize(604, 128);
    m_panel->setObjectName(QStringLiteral("normalAnswerWidget"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral(
        "QWidget#normalAnswerWidget{border-image:url(imageDir:/interactWidget/answer/answerBackground.png)}"));

    m_optionLayout = new QHBoxLayout;
    m_optionLayout->setContentsMargins(0, 0, 0, 0);
    m_optionLayout->setSpacing(OptionGap);
    m_submitButton = new QPushButton(QStringLiteral("提交"), m_panel);
    m_submitButton->setObjectName(QStringLiteral("answerSubmit"));
    m_submitButton->setFixedSize(100, 56);
    m_submitButton->setEnabled(false);
    m_submitButton->setStyleSheet(QLatin1String(kSubmitIdle));
    connect(m_submitButton, &QPushButton::clicked, this, &NormalAnswerCheckboxWidget::onSubmitClicked);

    auto *panelLayout = new QHBoxLayout(m_panel);
    panelLayout->setContentsMargins(58, 31, 58, 38);
    panelLayout->setSpacing(0);
    panelLayout->addLayout(m_optionLayout);
    panelLayout->addSpacing(OptionGap);
    panelLayout->addWidget(m_submitButton);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The stretch takes all spare height, which keeps the panel at the bottom.
    outer->addStretch();
    outer->addWidget(m_panel, 0, Qt::AlignHCenter);
}

QList<QPushButton *> NormalAnswerCheckboxWidget::optionButtons() const
{
    QList<QPushButton *> buttons;
    for (int i = 0; i < m_optionLayout->count(); ++i)
        if (auto *button = qobject_cast<QPushButton *>(m_optionLayout->itemAt(i)->widget()))
            buttons.append(button);
    return buttons;
}

void NormalAnswerCheckboxWidget::addOption(const QString &letter)
{
    auto *button = new QPushButton(letter, m_panel);
    button->setObjectName(QStringLiteral("answerOption"));
    button->setFixedSize(56, 56);
    button->setStyleSheet(QLatin1String(kOptionIdle));
    connect(button, &QPushButton::clicked, this, &NormalAnswerCheckboxWidget::optionBtnClicked);
    m_optionLayout->addWidget(button);
    // Selected, yet drawn idle and with submit still off: optionBtnClicked() reads this pair as
    // nothing chosen, so a first click on the last option must choose it.
    m_selectedButton = button;
    // The panel holds just its options and the submit button: no empty
    // place of a missing option before it.
    const int options = m_optionLayout->count();
    // Each option brings one gap, the last one standing before the submit button. Three options
    // give 116 + 168 + 120 + 100 = 504 pixels.
    m_panel->setFixedWidth(2 * 58 + options * 56 + options * OptionGap + m_submitButton->width());
}

void NormalAnswerCheckboxWidget::optionBtnClicked()
{
    auto *clicked = qobject_cast<QPushButton *>(sender());
    if (!clicked)
        return;
    // After A, B and C are added, C is selected with submit off. A click on A takes the first
    // branch, a second click on A takes the choice back, and a third chooses A again. Buttons are
    // compared by their text, so the letters must differ.
    QPushButton *selected = m_selectedButton;
    m_submitButton->setStyleSheet(QLatin1String(kSubmitEnabled));
    if (!selected || clicked->text() != selected->text()) {
        m_submitButton->setEnabled(true);
        if (selected)
            selected->setStyleSheet(QLatin1String(kOptionIdle));
        clicked->setStyleSheet(QLatin1String(kOptionSelected));
    } else if (m_submitButton->isEnabled()) {
        // The selected option clicked again: nothing is chosen any more.
        m_submitButton->setEnabled(false);
        m_submitButton->setStyleSheet(QLatin1String(kSubmitIdleChosen));
        clicked->setStyleSheet(QLatin1String(kOptionIdle));
    } else {
        m_submitButton->setEnabled(true);
        clicked->setStyleSheet(QLatin1String(kOptionSelected));
    }
    m_selectedButton = clicked;
}

void NormalAnswerCheckboxWidget::onSubmitClicked()
{
    // A disabled button sends no click, so the selected button is also the chosen one here.
    if (m_selectedButton)
        emit submitBtnClicked(m_selectedButton->text());
}

void NormalAnswerCheckboxWidget::mousePressEvent(QMouseEvent *event)
{
    m_dragging = m_panel->underMouse() || m_panel->geometry().contains(event->pos());
    m_pressPos = event->pos();
    QWidget::mousePressEvent(event);
}

void NormalAnswerCheckboxWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        const QPoint target = m_panel->pos() + (event->pos() - m_pressPos);
        const int maxX = width() - m_panel->width();
        const int maxY = height() - m_panel->height();
        const bool outX = target.x() < 0 || target.x() > maxX;
        const bool outY = target.y() < 0 || target.y() > maxY;
        // Beyond the edges on both axes the panel stays and m_pressPos is kept, so the distance
        // goes on adding up until the pointer comes back. Beyond one axis only, the panel slides
        // along that edge.
        if (!(outX && outY)) {
            // qBound needs its upper end not below its lower one: in a widget smaller than the
            // panel maxX or maxY is negative, and the panel is held at 0.
            m_panel->move(qBound(0, target.x(), qMax(0, maxX)), qBound(0, target.y(), qMax(0, maxY)));
            m_pressPos = event->pos();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void NormalAnswerCheckboxWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging) {
        m_dragging = false;
        m_pressPos = QPoint(0, 0);
    }
    QWidget::mouseReleaseEvent(event);
}
