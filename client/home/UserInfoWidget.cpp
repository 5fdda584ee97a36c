/*
 * Draws a fixed-size user card by placing its parts at pixel positions instead of in a layout,
 * with a margin round it for the shadow. The photo starts as a default picture and the name empty;
 * resetStudentPhoto and setName replace them later. Of the two bottom buttons one only emits a
 * signal for the owner, while the other ends the application's event loop directly.
 */
#include "home/UserInfoWidget.h"

#include "home/HomeResources.h"

#include <trellis/AHighDefinitionIcon.h>
#include <trellis/AUIHelper.h>
#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Gives the three button states the same corners, since each %1 takes the one corner text. The
// left button passes (4, 0) and the right one (0, 4), so their fill follows the card's rounded
// lower corners.
QString bottomButtonStyle(int leftRadius, int rightRadius)
{
    const QString corners = QStringLiteral("border-top-left-radius:0px;border-top-right-radius:0px;"
                                           "border-bottom-left-radius:%1px;border-bottom-right-radius:%2px;")
                                .arg(leftRadius)
                                .arg(rightRadius);
    return QStringLiteral("QPushButton{background-color:#FFFFFF;font-size:14px;color:#666666;border:none;%1}"
                          "QPushButton::hover{background-color:rgba(0, 0, 0, 0.04);font-size:14px;color:#666666;"
                          "border:none;%1}"
                          "QPushButton::pressed{background-color:rgba(0, 0, 0, 0.08);font-size:14px;color:#666666;"
                          "border:none;%1}")
        .arg(corners);
}
} // namespace

UserInfoWidget::UserInfoWidget(QWidget *parent)
    : PopupWidget(parent)
{
    kwohome::ensureHomePictures();
    initUI();
}

void UserInfoWidget::initUI()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    auto *card = new QWidget;
    card->setFixedSize(216, 228);
    card->setStyleSheet(QStringLiteral(".QWidget{background:#FFFFFF;border:1px solid #DDDDDD;border-radius:4px;}"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 33));
    shadow->setBlurRadius(20);
    card->setGraphicsEffect(shadow);

    m_photo = new AHighDefinitionIcon(card);
    m_photo->setFixedSize(88, 88);
    // Centred across the card: 64 + 88 + 64 = 216. The radius of 44 below is half of 88, which
    // makes the photo round.
    m_photo->move(64, 32);
    m_photo->setIconInfo(QStringLiteral(":/images/defaultPhoto.png"), QSize(88, 88), 44);

    m_nameLabel = new QLabel(card);
    m_nameLabel->setTextFormat(Qt::PlainText);
    // A width of 214 from x = 1 leaves the card's 1-pixel border visible on both sides.
    m_nameLabel->setFixedSize(214, 42);
    m_nameLabel->move(1, 136);
    m_nameLabel->setStyleSheet(QStringLiteral(
        "background:#FFFFFF;font-size:18px;color:#333333;padding-top:0px;padding-bottom:16px;padding-left:0px;"
        "padding-right:0px;border-top:none;border-bottom:1px solid #EEEEEE;border-left:none;border-right:none;"));
    m_nameLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_nameLabel->font();
    const QString family = AUIHelper::loadFontFamilyFromFiles(QStringLiteral("./kwostudentCustom.TTF"));
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(18);
    m_nameLabel->setFont(font);

    m_changeUserButton = new QPushButton(QStringLiteral("切换账号"), card);
    // The bottom row starts where the name label ends, 136 + 42 = 178, and stops at 227, above the
    // card's border. Across it, 107 pixels from x = 1, the separator at 108 and 106 pixels from
    // 109 reach 215.
    m_changeUserButton->setFixedSize(107, 49);
    m_changeUserButton->move(1, 178);
    m_changeUserButton->setStyleSheet(bottomButtonStyle(4, 0));
    connect(m_changeUserButton, &QPushButton::clicked, this, &UserInfoWidget::signalChangeUser);

    auto *separator = new QLabel(card);
    separator->setTextFormat(Qt::PlainText);
    separator->setFixedSize(1, 26);
    separator->move(108, 190);
    separator->setStyleSheet(QStringLiteral("background:#EEEEEE;"));

    m_logoutButton = new QPushButton(QStringLiteral("退出登录"), card);
    m_logoutButton->setFixedSize(106, 49);
    m_logoutButton->move(109, 178);
    m_logoutButton->setStyleSheet(bottomButtonStyle(0, 4));
    connect(m_logoutButton, &QPushButton::clicked, this, [this]() {
        qDebug() << "[ Function:" << Q_FUNC_INFO << "Line:" << __LINE__ << "] ="
                 << "Application is closed!";
        close();
        // exit only makes the event loop return 0; code after exec() still runs.
        QCoreApplication::exit(0);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(0);
    layout->addWidget(card);
}

void UserInfoWidget::resetStudentPhoto(const QString &path)
{
    if (path.isEmpty())
        return;
    // Half the width as radius keeps the photo round at whatever size the icon has.
    m_photo->setIconInfo(path, m_photo->size(), m_photo->width() / 2);
}

void UserInfoWidget::setName(const QString &name)
{
    m_nameLabel->setText(name);
}
