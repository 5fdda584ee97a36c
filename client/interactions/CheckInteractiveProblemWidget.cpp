/*
 * Builds a small fixed-size notice with a status line above one button, and reports clicks on that
 * button. The button's label is also its state: setViewQuestionText changes it, and a click sends
 * the current label along with the signal. Showing and hiding the notice switches an
 * application-wide property.
 */
#include "interactions/CheckInteractiveProblemWidget.h"

#include "common/AppPropertyKeys.h"
#include "interactions/CardResources.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

CheckInteractiveProblemWidget::CheckInteractiveProblemWidget(QWidget *parent)
    : QWidget(parent)
{
    // Comes before the style sheets, whose picture addresses are looked up under imageDir.
    kwocards::ensureCardPictures();
    setFixedSize(194, 124);
    // A plain QWidget subclass does not paint a style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // The leading dot limits the rule to this very class, leaving out subclasses.
    setStyleSheet(QStringLiteral(".CheckInteractiveProblemWidget{border-image:url(imageDir:/CheckInteractiveProblem/"
                                 "checkInteractiveProblemBackground.png);}"));
    initUi();
}

void CheckInteractiveProblemWidget::initUi()
{
    m_checkButton = new QPushButton(QStringLiteral("重新获取"), this);
    m_checkButton->setFixedSize(120, 33);
    m_checkButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(imageDir:/CheckInteractiveProblem/checkBtn.png);font-size:18px;"
        "color:#FFFFFF;}QPushButton::hover{border-image:url(imageDir:/CheckInteractiveProblem/"
        "checkBtnHover.png);font-size:18px;color:#FFFFFF;}QPushButton::pressed{border-image:url(imageDir:/"
        "CheckInteractiveProblem/checkBtnPress.png);font-size:18px;color:#FFFFFF;}"));
    connect(m_checkButton, &QPushButton::clicked, this, &CheckInteractiveProblemWidget::checkBtnClicked);

    auto *dot = new QLabel(this);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QStringLiteral("QLabel{background-color:#1ED278;border-radius:3px;}"));
    auto *text = new QLabel(QStringLiteral("老师推题中..."), this);
    text->setFixedHeight(25);
    text->setStyleSheet(QStringLiteral("QLabel{background-color:Qt::transparent;font-size:18px;color:#222222;}"));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(5);
    // The stretches on both sides keep dot and text together in the middle.
    row->addStretch();
    row->addWidget(dot);
    row->addWidget(text);
    row->addStretch();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(8);
    column->addStretch();
    column->addLayout(row);
    column->addWidget(m_checkButton, 0, Qt::AlignHCenter);
    column->addStretch();
}

QString CheckInteractiveProblemWidget::buttonText() const
{
    // Falls back to the label the button starts with when there is no button.
    return m_checkButton ? m_checkButton->text() : QStringLiteral("重新获取");
}

void CheckInteractiveProblemWidget::setViewQuestionText()
{
    m_checkButton->setText(QStringLiteral("查看题目"));
}

void CheckInteractiveProblemWidget::checkBtnClicked()
{
    qInfo() << QStringLiteral("user clicked %1").arg(buttonText());
    // The receiver can tell fetching from reopening by the text alone, since the two flags are the
    // same for both; a changed label therefore changes what it receives.
    emit signalReacquireInteractiveProblem(buttonText(), false, true);
}

void CheckInteractiveProblemWidget::showEvent(QShowEvent *event)
{
    qApp->setProperty(kwo::appkey::IsHideTitle, false);
    QWidget::showEvent(event);
}

void CheckInteractiveProblemWidget::hideEvent(QHideEvent *event)
{
    // Runs as well when a parent is hidden, so the property follows real visibility and not just
    // calls to hide() on this widget.
    qApp->setProperty(kwo::appkey::IsHideTitle, true);
    QWidget::hideEvent(event);
}
