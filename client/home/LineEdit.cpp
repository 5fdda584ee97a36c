/*
 * Lays out a photo, a name and an arrow in one popup button whose width follows the name. The
 * constructor loads the pictures, creates the children and hands over one style sheet per look,
 * built by look() from an arrow picture and a text colour. setNameText and setPhoto fill in the
 * content afterwards.
 */
#include "home/LineEdit.h"

#include "home/HomeResources.h"

#include <trellis/AHighDefinitionIcon.h>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace kwohome {

namespace {
// The class lives in a namespace, so its style-sheet class selector is the
// qualified name with "::" written as "--".
QString look(const char *arrow, const char *colour)
{
    // The id selectors must match the object names given to the labels in the constructor.
    return QStringLiteral(".kwohome--LineEdit{background:transparent;border:none;} "
                          "QLabel#arrows{background:transparent;border-image:url(imageDir:/title/%1)} "
                          "QLabel#content{background:transparent;font-style:normal;font-weight:normal;"
                          "font-size:14px;color:%2;}")
        .arg(QLatin1String(arrow), QLatin1String(colour));
}
} // namespace

LineEdit::LineEdit(QWidget *parent)
    : PopupBtn(parent)
{
    // Comes first because the style sheets below refer to pictures through the imageDir: prefix.
    ensureHomePictures();
    m_photo = new AHighDefinitionIcon(this);
    m_photo->setFixedSize(24, 24);
    m_nameLabel = new QLabel(this);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setObjectName(QStringLiteral("content"));
    m_nameLabel->setFixedHeight(16);
    // Repeats the style sheet's 14 px on the font itself, because setNameText measures with this
    // font.
    QFont font = m_nameLabel->font();
    font.setPixelSize(14);
    m_nameLabel->setFont(font);
    m_arrowLabel = new QLabel(this);
    m_arrowLabel->setTextFormat(Qt::PlainText);
    m_arrowLabel->setObjectName(QStringLiteral("arrows"));
    m_arrowLabel->setFixedSize(10, 10);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(4);
    m_layout->addWidget(m_photo);
    m_layout->addWidget(m_nameLabel);
    m_layout->addWidget(m_arrowLabel);
    setFixedHeight(m_photo->height());

    setBtnStyleSheet(look("arrowDown.png", "#999999"), look("arrowDownHover.png", "#1ED278"),
                     look("arrowUpPressed.png", "#18A860"), look("arrowUpPopupWidget.png", "#1ED278"), QString());
}

void LineEdit::setNameText(const QString &name)
{
    const int textWidth = QFontMetrics(m_nameLabel->font()).horizontalAdvance(name);
    m_nameLabel->setFixedWidth(textWidth);
    m_nameLabel->setText(name);
    // Two gaps, arrow, photo and text: a name 60 px wide gives 8 + 10 + 24 + 60 = 102.
    setFixedWidth(2 * m_layout->spacing() + m_arrowLabel->width() + m_photo->width() + textWidth);
}

void LineEdit::setPhoto(const QString &path, const QSize &size)
{
    // An empty path keeps the present photo.
    if (path.isEmpty())
        return;
    m_photo->setIconInfo(path, size, size.width() / 2);
}

} // namespace kwohome
