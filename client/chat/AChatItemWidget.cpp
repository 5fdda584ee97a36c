#include "chat/AChatItemWidget.h"

#include "chat/ChatResources.h"
#include "chat/ChatTextTags.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

#include <utility>

namespace {

// The tag colours of the roles: system, own, lecturer, tutor. The bright
// tones are for a dark ground (theme 0); on a light ground (theme 1) they
// would hardly stand out from it, so that theme takes darker tones of the
// same hues.
struct RoleColours
{
    const char *system;
    const char *own;
    const char *lecturer;
    const char *tutor;
};
constexpr RoleColours kDarkGround{"#25AFFF", "#1ED278", "#FF8282", "#64F0FF"};
constexpr RoleColours kLightGround{"#0A4C99", "#055C2C", "#A31515", "#005A6B"};

QString tagSpan(const char *colour, const QString &label)
{
    return QStringLiteral("<span style=\"color:%1;vertical-align: bottom;\">%2</span>")
        .arg(QLatin1String(colour), label);
}

// The coloured prefix of a role; the name is shown only for other members.
QString rolePrefix(const QString &name, int role, int listType, int theme)
{
    const bool bracket = listType == 1 || listType == 3;
    const RoleColours &colours = theme == 0 ? kDarkGround : kLightGround;
    switch (role) {
    case 0:
        return tagSpan(colours.system, QStringLiteral("系统："));
    case 1:
        return tagSpan(colours.own, bracket ? QStringLiteral("[我] ") : QStringLiteral("我："));
    case 2:
        return tagSpan(colours.lecturer, bracket ? QStringLiteral("[主讲] ") : QStringLiteral("主讲："));
    case 3:
        return tagSpan(colours.tutor, bracket ? QStringLiteral("[学习师] ") : QStringLiteral("学习师："));
    default:
        break;
    }
    // The sender's name comes from another member: shown as text.
    const char *span = theme == 0 ? "<span style=\"color:rgba(255, 255, 255, 0.5);vertical-align: bottom;\">%1：</span>"
                                  : "<span style=\"color:rgba(0, 0, 0, 0.5);vertical-align: bottom;\">%1：</span>";
    return QString::fromUtf8(span).arg(name.toHtmlEscaped());
}

} // namespace

AChatItemWidget::AChatItemWidget(QWidget *parent)
    : QWidget(parent)
{
    kwochat::ensureChatPictures();
}

void AChatItemWidget::setOpacity(double opacity)
{
    // Deleting the effect detaches it from the line first.
    delete m_effect;
    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(opacity);
    setGraphicsEffect(m_effect);
}

double AChatItemWidget::opacity() const
{
    return m_effect ? m_effect->opacity() : 1.0;
}

void AChatItemWidget::setMessage(const QString &name, const QString &html, int role, int listType, int theme)
{
    m_theme = theme;
    m_listType = listType;
    // A line is built once; a second call builds it anew. The old view is
    // no longer watched while it goes: its viewport's last events come from
    // inside its destructor, when it is a view no more.
    delete layout();
    if (QTextEdit *old = std::exchange(m_view, nullptr)) {
        old->viewport()->removeEventFilter(this);
        old->removeEventFilter(this);
        delete old;
    }

    m_view = new QTextEdit(this);
    m_view->setObjectName(QStringLiteral("chatLine"));
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setReadOnly(true);
    m_view->setTextInteractionFlags(Qt::NoTextInteraction);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    m_view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    if (isBubble())
        m_view->setFixedWidth(width());
    else
        m_view->setFixedHeight(30);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    QString prefix = rolePrefix(name, role, listType, theme);
    QString text = html;
    bool combo = false;
    const QString comboHtml = replaceComboTags(text, combo);
    if (combo)
        prefix = comboHtml + QStringLiteral("    ") + prefix;
    const QString content = QStringLiteral("<div>") + prefix + text + QStringLiteral("</div>");

    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    if (isBubble()) {
        m_view->setStyleSheet(QStringLiteral(
            "background-color:rgba(0,0,0,0.6);border-radius:21px;font: 18px;color:#F0F0F0;padding-top:8px;"
            "padding-right:12px;padding-bottom:8px;padding-left:12px;"));
        m_extraHeight = 16;
        m_extraWidth = 24;
        row->addStretch();
        row->addWidget(m_view);
    } else if (listType == 1 || listType == 3) {
        m_view->setStyleSheet(QStringLiteral("font: 18px;padding-top:0px;padding-right:0px;padding-bottom:0px;"
                                             "padding-left:0px;border-width:0;border-style:outset;color:%1;")
                                  .arg(theme == 0 ? QStringLiteral("#F0F0F0") : QStringLiteral("#222222")));
        row->addWidget(m_view);
    } else {
        m_view->setStyleSheet(QStringLiteral("font: 18px;padding-top:4px;padding-right:0px;padding-bottom:4px;"
                                             "padding-left:0px;border-width:0;border-style:outset;color:#F0F0F0;"));
        row->addWidget(m_view);
        row->addStretch();
    }
    m_view->setFont(QApplication::font());
    row->setContentsMargins(0, 0, 0, 12);
    m_view->setHtml(content);
    // A line built anew while shown (its mark going) gets no show or
    // resize of its own: the new text is measured here.
    if (isVisible())
        fitToText();
}

void AChatItemWidget::fitToText()
{
    if (!m_view)
        return;
    // Measured in the type of its style sheet, which a view not yet shown
    // has not taken yet.
    m_view->ensurePolished();
    if (isBubble())
        fitBubble();
    else
        fitHeightToText(width());
}

bool AChatItemWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (m_view && (watched == m_view->viewport() || watched == m_view) && event->type() == QEvent::Wheel) {
        // Neither the text nor its view scrolls; left unaccepted, the wheel
        // goes on to the list around the line.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AChatItemWidget::fitHeightToText(int lineWidth)
{
    if (!m_view)
        return;
    // Side panels: the view spans the line, so its text is as wide as the
    // line (the view draws no frame there).
    const int textWidth = (m_listType == 1 || m_listType == 3) ? lineWidth - 2 * m_view->frameWidth()
                                                               : m_view->viewport()->width();
    m_view->document()->setTextWidth(qMax(0, textWidth));
    m_view->setFixedHeight(qCeil(m_view->document()->size().height()));
}

void AChatItemWidget::fitBubble()
{
    if (!m_view)
        return;
    // The extra sizes are the bubble's padding around the text.
    const int lineWidth = width();
    m_view->setFixedWidth(lineWidth);
    QTextDocument *doc = m_view->document();
    doc->setTextWidth(qMax(0, lineWidth - m_extraWidth));
    m_view->setFixedHeight(qCeil(doc->size().height()) + m_extraHeight);
    // A short message makes a small bubble; rounding up keeps its text on
    // the lines it was measured on.
    const int ideal = qCeil(doc->idealWidth()) + m_extraWidth;
    if (ideal < lineWidth)
        m_view->setFixedWidth(ideal);
}

void AChatItemWidget::resizeEvent(QResizeEvent *event)
{
    if (!isBubble())
        fitHeightToText(event->size().width());
    QWidget::resizeEvent(event);
}

void AChatItemWidget::showEvent(QShowEvent *event)
{
    fitToText();
    QWidget::showEvent(event);
}
