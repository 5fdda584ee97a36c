/*
 * Builds a frameless, translucent popup holding one white card, and lets its owner fill the card
 * in steps. The picture arrives either as a file path, shown through the label's style sheet, or
 * as base64 data, shown as a pixmap; the two are kept and reported separately. The setters ignore
 * empty input and leave what is shown, so clearContent is the way to blank the card before it is
 * reused.
 */
#include "home/QRCodeWidget.h"

#include <trellis/AUIHelper.h>
#include <QColor>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QVBoxLayout>

QRCodeWidget::QRCodeWidget(QWidget *parent)
    : PopupWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *card = new QWidget;
    card->setFixedSize(160, 200);
    // The leading dot makes the rule match plain QWidget objects only, so the labels inside do not
    // pick up the white rounded background.
    card->setStyleSheet(QStringLiteral(".QWidget{background:#FFFFFF;border-radius:8px;}"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(186, 189, 180, 51));
    shadow->setBlurRadius(20);
    card->setGraphicsEffect(shadow);

    const QString family = AUIHelper::loadFontFamilyFromFiles(QStringLiteral("./kwostudentCustom.TTF"));
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);

    m_pictureLabel = new QLabel;
    m_pictureLabel->setTextFormat(Qt::PlainText);
    m_pictureLabel->setFixedSize(144, 140);
    m_pictureLabel->setScaledContents(true);

    m_hintLabel = new QLabel;
    m_hintLabel->setTextFormat(Qt::PlainText);
    m_hintLabel->setStyleSheet(QStringLiteral("QLabel{color:#999999;font-size:10px;}"));
    m_hintLabel->setFixedHeight(12);
    m_hintLabel->setAlignment(Qt::AlignCenter);
    font.setPixelSize(10);
    m_hintLabel->setFont(font);

    m_accountLabel = new QLabel;
    m_accountLabel->setTextFormat(Qt::PlainText);
    m_accountLabel->setStyleSheet(QStringLiteral("QLabel{color:#666666;font-size:12px;}"));
    m_accountLabel->setFixedHeight(14);
    m_accountLabel->setAlignment(Qt::AlignCenter);
    font.setPixelSize(12);
    m_accountLabel->setFont(font);

    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(8, 10, 8, 11);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(m_pictureLabel);
    cardLayout->addSpacing(9);
    cardLayout->addWidget(m_hintLabel);
    cardLayout->addSpacing(5);
    cardLayout->addWidget(m_accountLabel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(card);
}

void QRCodeWidget::setImagePath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // Reached only when the file was found, so isImagePathEmpty turns false just for a picture
    // that existed at that moment.
    m_pictureLabel->setStyleSheet(QStringLiteral("QLabel{background:transparent;border-image:url(%1)}").arg(path));
    m_imagePath = path;
}

void QRCodeWidget::setImageBase64(const QByteArray &base64)
{
    if (base64.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(m_pictureLabel->size() * ratio);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(ratio);
    // A failed decode returns before m_picture is touched, so the previous picture stays on the
    // label.
    if (!pixmap.loadFromData(QByteArray::fromBase64(base64)))
        return;
    // Decoding replaces the pixmap together with its pixel ratio, so the ratio is set again on the
    // loaded picture.
    pixmap.setDevicePixelRatio(ratio);
    m_picture = pixmap;
    m_pictureLabel->setPixmap(m_picture);
}

void QRCodeWidget::setHintText(const QString &text)
{
    if (!text.isEmpty())
        m_hintLabel->setText(text);
}

void QRCodeWidget::setAccountText(const QString &text)
{
    if (!text.isEmpty())
        m_accountLabel->setText(text);
}

QString QRCodeWidget::accountText() const
{
    return m_accountLabel->text();
}

QString QRCodeWidget::hintText() const
{
    return m_hintLabel->text();
}

void QRCodeWidget::clearContent()
{
    m_imagePath.clear();
    m_picture = QPixmap();
    // The labels are emptied directly because setHintText and setAccountText drop empty strings;
    // the style sheet must go too, since it carries the picture set by path.
    m_pictureLabel->clear();
    m_pictureLabel->setStyleSheet(QString());
    m_hintLabel->setText(QString());
    m_accountLabel->setText(QString());
}
