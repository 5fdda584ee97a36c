/*
 * Builds the card, fills it from a recommendation and reports what the student does with it.
 * getRecommendList() asks the controller, whose signal brings the map to setRecommendData(); that
 * shows the card at once and starts the poster download, and slotImageReady() adds the picture
 * later. m_recommendation ties the two steps together: a poster is accepted just when it comes
 * back with the same map. Clicks leave the card as signals, a toast text and a named event, which
 * the owner has to connect.
 */
#include "interactions/ACourseRecommendWidget.h"

#include "interactions/ACourseRecommendController.h"
#include "services/AImageDownloader.h"
#include "interactions/CardResources.h"
#include "common/AppPropertyKeys.h"

#include <trellis/ABorderLabel.h>
#include <trellis/ABorderShadow.h>
#include <trellis/AImageButton.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The difference between the open height of 280 and the folded height of 50. It must change
// whenever one of those two heights does.
const int kFoldShift = 230;
} // namespace

ACourseRecommendWidget::ACourseRecommendWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
{
    setObjectName(QStringLiteral("courseRecommend"));
    // Comes first because the connections below need the buttons it creates.
    initUi();
    m_controller = new ACourseRecommendController(this);
    m_downloader = new AImageDownloader(this);
    connect(m_foldButton, &QPushButton::toggled, this, &ACourseRecommendWidget::onFoldToggled);
    connect(m_controller, &ACourseRecommendController::sigRecommendData, this,
            &ACourseRecommendWidget::setRecommendData);
    connect(m_enterButton, &QPushButton::clicked, this, &ACourseRecommendWidget::onEnterClicked);
    connect(m_downloader, &AImageDownloader::sigImageReady, this, &ACourseRecommendWidget::slotImageReady);
}

ACourseRecommendWidget::~ACourseRecommendWidget()
{
    // The label is a child and is deleted later by the base class, so the pointer is still valid
    // here. Detaching now keeps its last events away from a card that is already partly destroyed.
    m_posterLabel->removeEventFilter(this);
}

QString ACourseRecommendWidget::toastText()
{
    return QStringLiteral("电脑、pad暂不支持购课，请用手机打开“青禾”观看直播或回放购买哦~");
}

void ACourseRecommendWidget::initUi()
{
    kwocards::ensureCardPictures();
    // The width fits the poster exactly: 266 less the card margins of 2 x 5 and the inner margins
    // of 2 x 8 leaves 240.
    setFixedSize(266, 280);
    auto *shadow = new ABorderShadow(this);
    shadow->setBlurRadius(10);
    shadow->setRoundRadius(8);
    shadow->bind(this);

    auto *inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("WidgetInner"));
    inner->setAttribute(Qt::WA_StyledBackground);
    inner->setStyleSheet(QStringLiteral("QWidget#WidgetInner{background: #FFFFFF;border-radius: 8px;}"));

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    header->addWidget(
        new ABorderLabel(QStringLiteral("imageDir:/interactWidget/courseRecommend/icon_hot.png"), true, inner));
    auto *title = new QLabel(QStringLiteral("火热报名中"), inner);
    title->setStyleSheet(QStringLiteral("color: #333333;font-size: 18px;font-weight: bold;"));
    header->addWidget(title);
    header->addStretch();
    m_foldButton = new AImageButton(QStringLiteral("imageDir:/interactWidget/courseRecommend/fold"), inner);
    // Without this the button would not emit toggled, which drives the folding.
    m_foldButton->setCheckable(true);
    header->addWidget(m_foldButton);

    m_body = new QWidget(inner);
    auto *posterArea = new QGridLayout;
    posterArea->setContentsMargins(0, 0, 0, 0);
    posterArea->setSpacing(0);
    // Placeholder and poster share one grid cell. The poster label is created later and so lies on
    // top; the grey shows until a picture arrives, and around one that does not fill the area.
    auto *placeholder = new QLabel(m_body);
    placeholder->setFixedSize(240, 180);
    placeholder->setStyleSheet(QStringLiteral("background: #EEEEEE;border-radius: 4px;"));
    m_posterLabel = new QLabel(m_body);
    m_posterLabel->setFixedSize(240, 180);
    m_posterLabel->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so clicks on the poster are picked up in eventFilter().
    m_posterLabel->installEventFilter(this);
    m_posterLabel->setStyleSheet(QStringLiteral("border-radius: 4px;"));
    posterArea->addWidget(placeholder, 0, 0);
    posterArea->addWidget(m_posterLabel, 0, 0);

    auto *priceRow = new QHBoxLayout;
    priceRow->setContentsMargins(0, 0, 0, 0);
    priceRow->setSpacing(0);
    auto *yuan = new QLabel(QStringLiteral("￥"), m_body);
    yuan->setStyleSheet(QStringLiteral("color: #FF7C1D;font-size: 14px;"));
    m_priceLabel = new QLabel(m_body);
    // The price comes from the server: plain text.
    m_priceLabel->setTextFormat(Qt::PlainText);
    m_priceLabel->setStyleSheet(QStringLiteral("color: #FF7C1D;font-size: 16px;"));
    m_enterButton = new AImageButton(QStringLiteral("imageDir:/interactWidget/courseRecommend/enter"), m_body);
    priceRow->addWidget(yuan);
    priceRow->addWidget(m_priceLabel);
    priceRow->addStretch();
    priceRow->addWidget(m_enterButton);

    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(8);
    bodyLayout->addLayout(posterArea);
    bodyLayout->addLayout(priceRow);
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(8, 8, 8, 8);
    innerLayout->setSpacing(6);
    innerLayout->addLayout(header);
    innerLayout->addWidget(m_body);
    auto *cardLayout = new QVBoxLayout(this);
    cardLayout->setContentsMargins(5, 5, 5, 5);
    cardLayout->setSpacing(0);
    cardLayout->addWidget(inner);
}

void ACourseRecommendWidget::getRecommendList()
{
    m_controller->getRecommendList();
}

void ACourseRecommendWidget::setRecommendData(QVariantMap mapData)
{
    // Stored before the download starts, so that slotImageReady() finds the matching map however
    // soon the picture comes.
    m_recommendation = mapData;
    m_priceLabel->setText(mapData.value(QStringLiteral("price")).toString());
    const QString url = mapData.value(QStringLiteral("posterUrl")).toString();
    // Kept under the whole address: two posters of the same file name are
    // two posters.
    const QString name = QStringLiteral("poster-")
                         + QString::fromLatin1(
                             QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
    // The map travels along as user data and comes back with the picture, which is how a late
    // poster is recognised.
    m_downloader->downloadImage(url, name, mapData);
    show();
    addDot("KWOZXJSDZXZB_155");
}

void ACourseRecommendWidget::slotImageReady(QString strPath, QVariantMap mapUserData)
{
    // A poster of an earlier recommendation may arrive after a newer one has been set; its map
    // differs, so it is dropped and does not end up beside the wrong price.
    if (mapUserData != m_recommendation)
        return;
    QImageReader reader(strPath);
    // The size is checked before the picture is decoded, so that a huge one does not take up
    // memory. An unreadable file gives an invalid size and stops here as well. The limit is
    // 16,777,216 pixels: 5000 x 3000 passes, 5000 x 4000 does not. The product is taken in 64 bits
    // because 65536 x 65536 would overflow an int.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPosterPixels) {
        qWarning() << "ACourseRecommendWidget::slotImageReady poster not shown, size" << size;
        return;
    }
    const QImage image = reader.read();
    // A file with a good header can still fail while its pixels are decoded.
    if (image.isNull())
        return;
    // Scaled to fit inside 240 x 180 without distortion: a picture of 1200 x 600 becomes 240 x
    // 120.
    m_posterLabel->setPixmap(
        QPixmap::fromImage(image.scaled(m_posterLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_posterLabel->setStyleSheet(QStringLiteral("border-radius: 4px;"));
}

void ACourseRecommendWidget::onFoldToggled(bool folded)
{
    if (folded) {
        m_body->hide();
        setFixedSize(168, 50);
        // Moving down by the lost height keeps the bottom edge in place: a card at y 100 ends at
        // 380, and folded it runs from 330 to 380. The other branch moves it back by the same
        // amount. The shifts cancel out because toggled is emitted just on a change of state, so
        // the branches alternate.
        move(x(), y() + kFoldShift);
        addDot("KWOZXJSDZXZB_158");
    } else {
        m_body->show();
        setFixedSize(266, 280);
        move(x(), y() - kFoldShift);
        addDot("KWOZXJSDZXZB_159");
    }
}

void ACourseRecommendWidget::onEnterClicked()
{
    emit sigToastTip(toastText());
    addDot("KWOZXJSDZXZB_156");
}

void ACourseRecommendWidget::addDot(const char *event)
{
    // The value is an indented JSON text with the student id as its one key, read anew for each
    // event. An id that is not set gives an empty string.
    const QJsonObject value{{"qvzStudentId", qApp->property(kwo::appkey::QvzStudentId).toString()}};
    emit sigAddDot(QString::fromLatin1(event), QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Indented)));
}

bool ACourseRecommendWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Reacts on release, as a button click does. The event is not consumed but goes on to the base
    // class.
    if (watched == m_posterLabel && event->type() == QEvent::MouseButtonRelease) {
        emit sigToastTip(toastText());
        addDot("KWOZXJSDZXZB_157");
    }
    return ABaseStyleWidget::eventFilter(watched, event);
}
