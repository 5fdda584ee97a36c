/*
 * Builds a speech bubble from three layouts laid over each other in one grid cell: the outline,
 * then the side circles, then the face with text and icons. Later children cover earlier ones, so
 * the creation order is also the stacking order. Highlighting swaps a whole set of style sheets
 * and icons and leaves the text alone. The text box is fitted to its sentence only in the show
 * event, so the record should be set before the bubble is shown.
 */
#include "voice/talk/ATalkContentWidget.h"

#include "voice/talk/TalkResources.h"

#include <trellis/ABorderLabel.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtMath>

namespace {
constexpr int kWidestText = 360;

// One complete appearance of the bubble. The names after # must match those given to
// styledChild(), and the %1 in text takes the font family in setHighlighted().
struct Look
{
    const char *face;
    const char *circleLeft;
    const char *circleRight;
    const char *icon;
    const char *text;
};

const Look kNormal = {
    "QWidget#widgetFG{background: #FFFFFF;border-radius:32px}",
    "QWidget#circleLeft{background: #DCE9F9;border: 6px solid #47488E;border-radius:15px}",
    "QWidget#circleRight{background: #DCE9F9;border: 6px solid #47488E;border-radius:15px}",
    "imageDir:/interactWidget/voiceTalk/normal.png",
    "color: #000000;font-size:24px;font-weight:400;font-family: %1;line-height: 32px;",
};
const Look kHighlighted = {
    "QWidget#widgetFG{background: #FFF5C4;border-radius:32px}",
    "QWidget#circleLeft{background: #FF974B;border: 6px solid #47488E;border-radius:15px}",
    "QWidget#circleRight{background: #FF974B;border: 6px solid #47488E;border-radius:15px}",
    "imageDir:/interactWidget/voiceTalk/focus.png",
    "color: #FF8002;font-size:24px;font-weight:400;font-family: %1;line-height: 32px;",
};

QWidget *styledChild(QWidget *parent, const char *name)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setAttribute(Qt::WA_StyledBackground);
    return widget;
}

QString customFamily()
{
    return kwovoicetalk::programFolderFont(QStringLiteral("kwostudentCustom.TTF"));
}
} // namespace

ATalkContentWidget::ATalkContentWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    // The picture folders must be in place before initUI() creates the icon labels, and
    // setHighlighted() needs the children that initUI() makes.
    kwovoicetalk::ensureTalkPictures();
    initUI();
    setHighlighted(false);
}

void ATalkContentWidget::initUI()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    auto *outlineLayout = new QHBoxLayout;
    // Together with the face's insets of 15 and 5, this leaves a rim of 6 pixels at the sides and
    // 5 above and below. The circles have no inset, so their outer halves stick out from behind
    // the face.
    outlineLayout->setContentsMargins(9, 0, 9, 0);
    QWidget *outline = styledChild(this, "widgetBG");
    outline->setMinimumSize(96, 74);
    outline->setStyleSheet(QStringLiteral("QWidget#widgetBG{background: #47488E;border-radius:37px}"));
    outlineLayout->addWidget(outline);
    grid->addLayout(outlineLayout, 0, 0);

    auto *circles = new QHBoxLayout;
    circles->setContentsMargins(0, 0, 0, 0);
    circles->setSpacing(0);
    m_circleLeft = styledChild(this, "circleLeft");
    m_circleLeft->setFixedSize(30, 30);
    m_circleRight = styledChild(this, "circleRight");
    m_circleRight->setFixedSize(30, 30);
    circles->addWidget(m_circleLeft);
    circles->addStretch();
    circles->addWidget(m_circleRight);
    grid->addLayout(circles, 0, 0);

    auto *faceLayout = new QHBoxLayout;
    faceLayout->setContentsMargins(15, 5, 15, 5);
    m_face = styledChild(this, "widgetFG");
    faceLayout->addWidget(m_face);
    grid->addLayout(faceLayout, 0, 0);

    auto *inner = new QHBoxLayout(m_face);
    // One 32-pixel line with 16 above and below makes the face 64 high and the outline 74, so
    // their radii of 32 and 37 give fully round ends.
    inner->setContentsMargins(12, 16, 12, 16);
    inner->setSpacing(14);
    m_leftIcon = new ABorderLabel(QString::fromLatin1(kNormal.icon), true, m_face);
    m_rightIcon = new ABorderLabel(QString::fromLatin1(kNormal.icon), true, m_face);
    m_text = new QTextBrowser(m_face);
    // Starts at the full width because showEvent() measures the text as wrapped here before
    // narrowing the box.
    m_text->setFixedSize(kWidestText, 32);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_text->setOpenLinks(false);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    // A word longer than the line may break anywhere; with the scroll bars off, its end would
    // otherwise be out of reach.
    m_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_text->setFrameShape(QFrame::NoFrame);
    QFont font = m_text->font();
    font.setFamily(customFamily());
    m_text->setFont(font);
    inner->addWidget(m_leftIcon);
    inner->addWidget(m_text);
    inner->addWidget(m_rightIcon);
}

void ATalkContentWidget::setItemData(const QVariantMap &item)
{
    m_item = item;
    // Server text: shown as it stands, never as markup.
    m_text->setPlainText(item.value(QStringLiteral("textContent")).toString());
}

void ATalkContentWidget::setHighlighted(bool highlighted)
{
    const Look &look = highlighted ? kHighlighted : kNormal;
    m_face->setStyleSheet(QString::fromLatin1(look.face));
    m_circleLeft->setStyleSheet(QString::fromLatin1(look.circleLeft));
    m_circleRight->setStyleSheet(QString::fromLatin1(look.circleRight));
    m_leftIcon->setImagePath(QString::fromLatin1(look.icon), true);
    m_rightIcon->setImagePath(QString::fromLatin1(look.icon), true);
    m_text->setStyleSheet(QString::fromLatin1(look.text).arg(customFamily()));
}

void ATalkContentWidget::showEvent(QShowEvent *event)
{
    QTextDocument *document = m_text->document();
    // The height is read before the width changes. The ideal width still holds the longest wrapped
    // line, so narrowing to it keeps the line breaks and this height stays right.
    m_text->setFixedHeight(int(document->size().height()));
    // Rounded up, so that a one-line sentence does not wrap at its last letter.
    const int ideal = qCeil(document->idealWidth());
    // An ideal width of 200.3 arrives as 201 and narrows the box to that; from 360 up the width is
    // left as it is.
    if (ideal < kWidestText)
        m_text->setFixedWidth(ideal);
    ABaseStyleWidget::showEvent(event);
}
