/*
 * Draws a pill of icon, plus sign and number whose fading is done by hand: setAlpha() rewrites the
 * style sheets of the pill and the texts and repaints the icon. The text setters for colour,
 * family and size each store their value and then let restyleText() write all three. setGoldNum()
 * and setText() share the number label and differ in whether the plus sign is visible.
 */
#include "interactions/AGoldAddWidget.h"

#include "interactions/CardResources.h"

#include <trellis/ALabel.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
const char *const kGoldPicture = "imageDir:/common/gold.png";
const char *const kLabelLook = "font-size: 34px;color: #FFFFFF;font-weight: bold;";
} // namespace

AGoldAddWidget::AGoldAddWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    kwocards::ensureCardPictures();
    // This copy stays at full opacity, as the source for each fade in setAlpha().
    m_gold = QPixmap(QString::fromLatin1(kGoldPicture));
    m_icon = new ALabel(this);
    m_icon->setPixmap(m_gold);
    // A picture that failed to load has an empty size, which would pin the icon at nothing.
    if (!m_gold.isNull())
        m_icon->setFixedSize(m_gold.size());
    m_plus = new QLabel(QStringLiteral("+"), this);
    m_number = new QLabel(QStringLiteral("5"), this);
    for (QLabel *label : {m_plus, m_number}) {
        // Whatever is passed to setText() appears literally, even if it looks like markup.
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QLatin1String(kLabelLook));
    }
    // Gives restyleText() a family to write before setFontFamily() has been called.
    m_fontFamily = m_plus->font().family();

    // The class selector keeps the background off the child labels. The radius of 30 is half the
    // height of 60, which makes the ends round; change both together.
    setStyleSheet(QStringLiteral(".AGoldAddWidget{background: rgba(0, 0, 0, 0.5);border-radius: 30px;}"));
    setFixedHeight(60);
    auto *row = new QHBoxLayout;
    // The texts take the pill's whole height, whatever their size.
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(4);
    row->addWidget(m_icon);
    row->addSpacing(3);
    row->addWidget(m_plus);
    row->addWidget(m_number);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addLayout(row, 0, 0);
}

void AGoldAddWidget::setAlpha(float alpha)
{
    // The pill is half as opaque as its content: alpha 1 gives the constructor's 0.5, and alpha
    // 0.8 gives 0.4. The value is not clamped, so callers keep it between 0 and 1.
    m_alpha = alpha;
    // QString::number writes the shortest decimal form.
    setStyleSheet(QStringLiteral(".AGoldAddWidget{background: rgba(0, 0, 0, %1 );border-radius: 30px;}")
                      .arg(QString::number(double(alpha) * 0.5)));
    const QString look =
        QStringLiteral("font-size: 34px;color: rgba(255,255,255,%1);").arg(QString::number(double(alpha)));
    m_plus->setStyleSheet(look);
    m_number->setStyleSheet(look);
    if (m_gold.isNull())
        return;
    QPixmap faded(m_gold.size());
    // A new pixmap has undefined content, so it is cleared before the icon is drawn over it.
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(double(alpha));
    // Drawn from the untouched original. Fading the previous result instead would multiply the
    // steps, so 0.5 twice would leave 0.25.
    painter.drawPixmap(0, 0, m_gold);
    painter.end();
    m_icon->setPixmap(faded);
}

void AGoldAddWidget::setGoldNum(int num)
{
    m_number->setText(QString::number(num));
    // Brings back the plus sign that an earlier setText() may have hidden.
    m_plus->show();
}

void AGoldAddWidget::setText(const QString &text)
{
    m_plus->hide();
    m_number->setText(text);
}

void AGoldAddWidget::setTextColor(const QColor &color)
{
    m_textColor = color;
    restyleText();
}

void AGoldAddWidget::setFontFamily(const QString &family)
{
    m_fontFamily = family;
    restyleText();
}

void AGoldAddWidget::setFontSize(int px)
{
    m_fontSize = px;
    restyleText();
}

void AGoldAddWidget::restyleText()
{
    // All three properties are written together because setStyleSheet() replaces the whole sheet
    // and one left out would be lost. The colour is written as #rrggbb, so its alpha part is
    // dropped.
    const QString look = QStringLiteral("color: %1;font-family:%2;font-size: %3px;")
                             .arg(m_textColor.name(QColor::HexRgb), m_fontFamily)
                             .arg(m_fontSize);
    m_plus->setStyleSheet(look);
    m_number->setStyleSheet(look);
}

QPoint AGoldAddWidget::goldIconCenter() const
{
    // With an icon of 40 x 40 whose corner is at (100, 200) on screen, this gives (120, 220). The
    // layout must have placed the icon before the result means anything.
    return m_icon->mapToGlobal(QPoint(0, 0)) + QPoint(m_icon->width() / 2, m_icon->height() / 2);
}
