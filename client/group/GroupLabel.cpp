/*
 * Builds a member slot from nested widgets: a square halo around the round photo, a check mark
 * over the photo and the name below. setName and setPhoto work independently; a non-empty value in
 * either shows the check mark, if enabled, and marks the slot as taken for good. The halo's side
 * follows the slot's width on each resize.
 */
#include "group/GroupLabel.h"

#include "group/GroupAnimationLabel.h"
#include "group/PkResources.h"

#include <common/DisplayText.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

GroupLabel::GroupLabel(QWidget *parent)
    : QWidget(parent)
{
    kwogroup::ensurePkPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    resize(184, 224);

    m_halo = new QWidget(this);
    m_halo->setFixedSize(164, 164);
    m_halo->setObjectName(QStringLiteral("halo"));
    m_photo = new GroupAnimationLabel(m_halo);
    m_photo->setColor(QStringLiteral("white"));
    m_photo->setRadius(62);
    auto *haloBox = new QVBoxLayout(m_halo);
    haloBox->setContentsMargins(10, 10, 10, 10);
    haloBox->addWidget(m_photo, 0, Qt::AlignCenter);

    // Being a child of the photo, the mark moves with it and is positioned in the photo's
    // coordinates.
    m_check = new QLabel(m_photo);
    m_check->setFixedSize(61, 51);
    m_check->move(84, 96);
    m_check->setStyleSheet(QStringLiteral("QLabel{background:transparent;border-image:url(:/images/groupCheck.png)}"));
    m_check->hide();

    m_name = new QLabel(QStringLiteral("待加入"), this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFixedHeight(40);
    m_name->setAlignment(Qt::AlignBottom | Qt::AlignHCenter);
    setNameVisible(true);
    // Setting the pixel size on the font as well as in the style sheet lets setName measure text
    // through the label's font.
    QFont font = m_name->font();
    font.setPixelSize(21);
    m_name->setFont(font);

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(0);
    box->addWidget(m_halo, 0, Qt::AlignHCenter);
    box->addWidget(m_name);
}

void GroupLabel::setName(const QString &name)
{
    if (name.isEmpty())
        return;
    // Before the first layout the label's width may not be the final one, so the slot's width less
    // both 10 pixel margins is the minimum: 164 for the initial 184.
    const int width = qMax(m_name->width(), this->width() - 20);
    m_name->setText(QFontMetrics(m_name->font()).elidedText(name, Qt::ElideRight, width));
    m_name->setToolTip(kwo::DisplayText::toolTip(name));
    if (m_showCheck)
        m_check->show();
    m_free = false;
}

void GroupLabel::setPhoto(const QString &path)
{
    if (path.isEmpty())
        return;
    m_photoPath = path;
    m_photo->setPhoto(QPixmap(path));
    if (m_showCheck)
        m_check->show();
    m_free = false;
}

// Acts at once, even on a free slot, and also decides whether later setName and setPhoto calls
// show the mark.
void GroupLabel::setCheckVisible(bool visible)
{
    m_showCheck = visible;
    m_check->setVisible(visible);
}

// Hides the name by colour alone, so the label keeps its place and the layout does not shift.
void GroupLabel::setNameVisible(bool visible)
{
    m_name->setStyleSheet(QStringLiteral("QLabel{background:transparent;color:%1;font-size:21px;}")
                              .arg(visible ? QStringLiteral("#FFFFFF") : QStringLiteral("transparent")));
}

void GroupLabel::setHalo(bool on)
{
    const QString colour = on ? QStringLiteral(
                               "qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 rgba(0, "
                               "0, 0, 0), stop:0.5874 rgba(45, 217, 255, 0), stop:0.99 rgba(45, 217, 255, 0.4), stop:1 "
                               "rgba(0, 0, 0, 0))")
                              : QStringLiteral("transparent");
    // The object name selector keeps the gradient on the halo itself, off the photo and mark
    // inside it.
    m_halo->setStyleSheet(QStringLiteral("QWidget#halo{background-color:%1;}").arg(colour));
}

void GroupLabel::setAvatarMargin(int margin)
{
    m_photo->setMargin(margin);
}

void GroupLabel::setAvatarRadius(double radius)
{
    m_photo->setRadius(radius);
}

void GroupLabel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass needs this call for style sheet backgrounds and borders to be
    // painted.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void GroupLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Subtracts the two 10 pixel side margins; a slot narrower than 20 gives 0 instead of a
    // negative size.
    const int side = qMax(0, width() - 20);
    m_halo->setFixedSize(side, side);
}
