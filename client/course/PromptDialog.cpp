/*
 * Shows a frameless consent dialog whose title, text and two link captions come from a JSON
 * prompt, and reports the answer through signals. The constructor places the widgets at fixed
 * pixel positions, and both answer buttons share one slot, which emits sigAddDot, then
 * signalResult, then closes the dialog. The links leave the dialog open and show a page in the
 * system browser, at an address built from version.ini or a built-in default.
 */
#include "course/PromptDialog.h"

#include "common/AppProperty.h"

#include "common/AppPropertyKeys.h"
#include <common/DisplayText.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QJsonDocument>
#include <QLabel>
#include <QTextDocument>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStyleOption>
#include <QUrl>

namespace {

// The same setting and default as the login window's agreement links.
const char *const kDefaultWebHost = "http://www.kwo.example";

// Appends the page to whatever path the host setting already has: a host ending in "/app" gives
// "/app/compact_index". The path must start with a slash, because agreementHost() strips the
// trailing ones.
void openAgreementPage(const QString &path)
{
    QUrl url(PromptDialog::agreementHost());
    url.setPath(url.path() + path);
    QDesktopServices::openUrl(url);
}

} // namespace

PromptDialog::PromptDialog(const QJsonObject &prompt, const QJsonObject &lesson, QWidget *parent)
    : QDialog(parent)
    , m_apiHost(kwo::AppProperty::text(kwo::appkey::CloudHost))
    , m_lesson(lesson)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing deletes the dialog, so it has to be created with new, and callers must not use their
    // pointer after the answer.
    setAttribute(Qt::WA_DeleteOnClose);

    m_titleLabel = new QLabel(prompt.value(QStringLiteral("title")).toString(), this);
    // Plain text also keeps fitTitle() right: it measures the raw string, so tags would count
    // towards the width.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // Needs the text to be set already, since fitTitle() reads it back from the label.
    fitTitle();

    // The consent text may carry simple formatting: only a few tags without
    // attributes stay (no styles, pictures or links that could hide or fetch
    // anything); a text without markup is shown as it is.
    const QString content = prompt.value(QStringLiteral("content")).toString();
    m_contentLabel = new QLabel(this);
    if (Qt::mightBeRichText(content)) {
        m_contentLabel->setTextFormat(Qt::RichText);
        m_contentLabel->setText(kwo::DisplayText::basicMarkup(content));
    } else {
        m_contentLabel->setTextFormat(Qt::PlainText);
        m_contentLabel->setText(content);
    }
    m_contentLabel->move(32, 75);
    m_contentLabel->setFixedSize(522, 174);
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_contentLabel->setStyleSheet(
        QStringLiteral("QLabel{background-color:rgb(255,255,255);font-size:18px;color:#555555;}"));

    // The links lie on top of the content label, which spans y 75 to 249, while they sit at y 181.
    // They must be created after it to be stacked above it. Their x positions are fixed and don't
    // follow the wording of the content.
    m_userAgreementLink = makeLink(prompt.value(QStringLiteral("keywordUser")).toString(), 229);
    connect(m_userAgreementLink, &QPushButton::clicked, this, &PromptDialog::openUserAgreement);
    m_privacyLink = makeLink(prompt.value(QStringLiteral("keywordPrivacy")).toString(), 392);
    connect(m_privacyLink, &QPushButton::clicked, this, &PromptDialog::openPrivacyAgreement);

    m_disagreeButton = makeAnswerButton(
        QStringLiteral("不同意"), 0, 285,
        QStringLiteral("QPushButton{background-color:rgb(255,255,255);border-style:solid;border-width:1px;"
                       "border-top-color:#EEEEEE;border-right-color:#EEEEEE;border-left-color:#FFFFFF;"
                       "border-bottom-color:#FFFFFF;border-bottom-left-radius:12px;font-size:24px;color:#999999;}"));
    // The two buttons share the bottom strip: 0 to 285 and 285 to 569 of the 570 pixel width. A
    // change to one width has to be matched in the other's x.
    m_agreeButton = makeAnswerButton(
        QStringLiteral("同意"), 285, 284,
        QStringLiteral("QPushButton{background-color:rgb(255,255,255);border-style:solid;border-width:1px;"
                       "border-top-color:#EEEEEE;border-right-color:#FFFFFF;border-left-color:#FFFFFF;"
                       "border-bottom-color:#FFFFFF;border-bottom-right-radius:12px;font-size:24px;color:#00BE7B;}"));
    m_disagreeButton->setObjectName(QStringLiteral("promptDisagree"));
    m_agreeButton->setObjectName(QStringLiteral("promptAgree"));

    m_shadow = new QGraphicsDropShadowEffect(this);
    m_shadow->setBlurRadius(18);
    m_shadow->setOffset(0, 0);
    m_shadow->setColor(QColor(0, 0, 0, 35));
    setGraphicsEffect(m_shadow);

    setFixedSize(570, 334);
    // The style sheet selects by this name, so the rounded white background applies to the dialog
    // and isn't inherited by its children.
    setObjectName(QStringLiteral("prompt"));
    setStyleSheet(QStringLiteral("QWidget#prompt{border-radius:8px;background-color:rgb(255,255,255);}"));
}

void PromptDialog::fitTitle()
{
    // The title spans the dialog between its margins: a long one takes a
    // smaller type, and the longest wrap onto a second line.
    const QRect box(32, 20, 506, 46);
    m_titleLabel->setGeometry(box);
    const QString text = m_titleLabel->text();
    int pixels = TitlePixels;
    QFont font = m_titleLabel->font();
    // Tries each size from TitlePixels downwards and stops at the first that fits 506 pixels on
    // one line. If none does, the loop ends with pixels at MinTitlePixels, which it hasn't
    // measured.
    for (; pixels > MinTitlePixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= box.width())
            break;
    }
    font.setPixelSize(pixels);
    // Measures again at the chosen size: true only when even the smallest size is too wide.
    const bool wrap = QFontMetrics(font).horizontalAdvance(text) > box.width();
    m_titleLabel->setWordWrap(wrap);
    // The size goes in through the style sheet; the local font was used just for measuring.
    m_titleLabel->setStyleSheet(
        QStringLiteral("QLabel{background-color:rgb(255,255,255);font-size:%1px;color:#000000}").arg(pixels));
}

QPushButton *PromptDialog::makeLink(const QString &text, int x)
{
    auto *link = new QPushButton(text, this);
    link->move(x, 181);
    link->setFocusPolicy(Qt::NoFocus);
    link->setCursor(Qt::PointingHandCursor);
    link->setFixedHeight(27);
    // A darker green than the answer's: small text on white reads at 4.7.
    link->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgb(255,255,255);border:none;font-size:18px;color:#00845A;}"));
    return link;
}

QPushButton *PromptDialog::makeAnswerButton(const QString &text, int x, int width, const QString &style)
{
    auto *button = new QPushButton(text, this);
    button->move(x, 265);
    button->setFixedSize(width, 68);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(style);
    // The slot tells the buttons apart by their caption, so each must reach it through its own
    // clicked signal.
    connect(button, &QPushButton::clicked, this, &PromptDialog::onConsentBtnClicked);
    return button;
}

// Reads the setting anew on each call, so an edited version.ini counts from the next click. A
// missing or blank value falls back to the default.
QString PromptDialog::agreementHost()
{
    const QSettings ini(QCoreApplication::applicationDirPath() + QStringLiteral("/version.ini"), QSettings::IniFormat);
    QString host = ini.value(QStringLiteral("Host/webHost")).toString().trimmed();
    if (host.isEmpty())
        host = QString::fromLatin1(kDefaultWebHost);
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

void PromptDialog::onConsentBtnClicked()
{
    const QJsonObject context{{QStringLiteral("courseId"), kwo::AppProperty::text(kwo::appkey::CourseId)},
                              {QStringLiteral("diyLessonId"), kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                              {QStringLiteral("ryid"), kwo::AppProperty::text(kwo::appkey::RyId)}};
    const QString value = QString::fromUtf8(QJsonDocument(context).toJson(QJsonDocument::Compact));
    // sender() is null when the slot is called directly; then nothing is emitted and the dialog
    // stays open.
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    // Must equal the agree button's caption in the constructor exactly; any other caption counts
    // as a refusal.
    const bool accepted = button->text() == QStringLiteral("同意");
    emit sigAddDot(accepted ? QStringLiteral("KWOZXJSDZXZB_88") : QStringLiteral("KWOZXJSDZXZB_89"), value);
    // Emitted before close(), while the dialog is still open and not yet due for deletion.
    emit signalResult(accepted);
    close();
}

void PromptDialog::openUserAgreement()
{
    openAgreementPage(QStringLiteral("/compact_index"));
}

void PromptDialog::openPrivacyAgreement()
{
    openAgreementPage(QStringLiteral("/compact_privacy"));
}

// Paints the style sheet's background and rounded corners itself, because a translucent window
// gets no backing of its own; the area outside the corners stays transparent.
void PromptDialog::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
