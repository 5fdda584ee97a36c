/*
 * Builds the chat input row and turns typing, button presses and popup picks into signals. The
 * constructor puts the filter button beside a stack of two pages, the input row and the mute
 * notice, and wires the children to the slots below. A text leaves by three routes, the send
 * button, the Return or Enter key and the emoji popup, each with its own signal. Changes to the
 * edit's text run through a byte limiter that cuts the end off before it reports. Resizing
 * recomputes the gaps and whether the hot-word button is shown, and the edit's focus state is
 * published as a property of the application object.
 */
#include "chat/AChatOperateWidget.h"

#include "chat/ChatResources.h"
#include "chat/HoverDialog.h"
#include "common/AppPropertyKeys.h"

#include <trellis/AImageButton.h>
#include <trellis/PopupBtn.h>

#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextEdit>
#include <QtMath>

namespace {

// The looks that depend on the mode. The word becomes part of picture file names and picks the
// popup's background; the colours end up in style sheets.
struct ColourSet
{
    const char *word;
    QColor input;
    QColor muteBackground;
    QColor muteText;
};

// Any mode other than 1 and 2 gets the dark set, so an unknown number still gives usable colours.
// The fourth number of a colour is its alpha out of 255: 25 is about 10 %, 51 is 20 % and 153 is
// 60 %.
ColourSet colourSet(int mode)
{
    switch (mode) {
    case 1:
        return {"white", QColor(255, 255, 255, 25), QColor(255, 255, 255, 25), QColor(255, 255, 255, 51)};
    case 2:
        return {"grey", QColor(QStringLiteral("#F5F5F5")), QColor(0, 0, 0, 25), QColor(0, 0, 0, 51)};
    default:
        return {"black", QColor(0, 0, 0, 153), QColor(0, 0, 0, 153), QColor(255, 255, 255, 255)};
    }
}

// Writes the colour as #AARRGGBB, which style sheets accept; the default name format would drop
// the alpha. QColor(0, 0, 0, 153) becomes "#99000000".
QString argb(const QColor &colour)
{
    return colour.name(QColor::HexArgb);
}

// Bytes of one character in the local 8-bit encoding of the original
// platform (GB18030): 1 for ASCII, 2 for the rest of the basic plane, 4 for
// the supplementary planes and for what GB18030 maps to four bytes.
int encodedLength(const QString &character)
{
    // Looked up once and kept. The lookup gives null when Qt has no such codec, and then the
    // estimate below takes over.
    static QTextCodec *codec = QTextCodec::codecForName("GB18030");
    if (codec)
        return codec->fromUnicode(character).size();
    // Two UTF-16 units are a surrogate pair here, because the caller passes one character at a
    // time.
    if (character.size() > 1)
        return 4;
    // Needs a character that is not empty; fittingLength passes at least one unit.
    return character.at(0).unicode() < 0x80 ? 1 : 2;
}

// The number of UTF-16 units of the longest start of text that encodes to
// at most maxBytes (the whole text when it fits).
int fittingLength(const QString &text, int maxBytes)
{
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and kept as a whole, so a cut never falls between its
        // halves. A high surrogate at the very end of the text counts as a single unit.
        const int units = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        bytes += encodedLength(text.mid(i, units));
        // The index of the character that broke the limit is also the length that fits. With 60
        // bytes, 31 Chinese characters of two bytes reach 62 at the last one and give 30; 59 ASCII
        // letters and one such character reach 61 and give 59.
        if (bytes > maxBytes)
            return i;
        i += units;
    }
    return i;
}

} // namespace

AChatOperateWidget::AChatOperateWidget(int mode, QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_mode(mode)
{
    // The picture paths below start with "imageDir:", a search path that this call extends, so it
    // comes before the children are made.
    kwochat::ensureChatPictures();
    const ColourSet colours = colourSet(mode);
    const QString word = QLatin1String(colours.word);

    setObjectName(QStringLiteral("chatInput"));
    setStyleSheet(QStringLiteral("background:transparent"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(20);
    m_outerRow = outer;

    m_filterButton = new AImageButton(QStringLiteral("imageDir:/chat/btn_filter_%1").arg(word), this);
    m_filterButton->setCheckable(true);

    m_popup = new HoverDialog(this);
    // Adds to the flags HoverDialog set in its own constructor instead of replacing them, which
    // would lose the frameless and shadowless look. Qt::Popup makes a click outside close the
    // window.
    m_popup->setWindowFlags(m_popup->windowFlags() | Qt::Popup);
    // Goes through a slot and not straight to the outgoing signal, so that the popup is hidden
    // before anyone handles the word.
    connect(m_popup, &HoverDialog::infoSend, this, &AChatOperateWidget::onHotWordSend);
    m_popup->setBackground(word);

    m_hotButton = new PopupBtn(this);
    m_hotButton->setFixedSize(40, 40);
    m_hotButton->setPopupWidget(m_popup);
    const QString hover = QStringLiteral(
                              "PopupBtn{background:transparent;border-image:url(imageDir:/chat/btn_hot_%1_hover.png)}")
                              .arg(word);
    m_hotButton->setBtnStyleSheet(
        QStringLiteral("PopupBtn{background:transparent;border-image:url(imageDir:/chat/btn_hot_%1.png)}").arg(word),
        hover,
        QStringLiteral("PopupBtn{background:transparent;border-image:url(imageDir:/chat/btn_hot_%1_press.png)}")
            .arg(word),
        hover,
        QStringLiteral("PopupBtn{background:transparent;border-image:url(imageDir:/chat/btn_hot_%1_disable.png)}")
            .arg(word));

    m_inputContainer = new QWidget;
    m_inputContainer->setFixedHeight(40);
    m_inputContainer->setAttribute(Qt::WA_StyledBackground);
    // The leading dot limits the rule to plain QWidget objects; without it the edit and the send
    // button inside would take the same background. A radius of 20 is half the height of 40 and
    // gives round ends.
    m_inputContainer->setStyleSheet(
        QStringLiteral(".QWidget{background: %1;border-radius: 20px;}").arg(argb(colours.input)));
    auto *field = new QHBoxLayout(m_inputContainer);
    field->setContentsMargins(14, 0, 0, 0);
    field->setSpacing(4);

    m_textEdit = new QTextEdit;
    m_textEdit->setObjectName(QStringLiteral("textEditChat"));
    // Lets eventFilter see the Return key before the edit turns it into a line break.
    m_textEdit->installEventFilter(this);
    m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textEdit->verticalScrollBar()->hide();
    m_textEdit->horizontalScrollBar()->hide();
    // Without wrapping, a long text moves sideways inside the 26 pixel high edit instead of
    // flowing into a second line that would not be visible.
    m_textEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_textEdit->setFixedHeight(26);
    m_textEdit->setPlaceholderText(QStringLiteral("说点什么吧..."));
    // Pasted formatting is dropped, so only characters come in.
    m_textEdit->setAcceptRichText(false);
    if (mode == 2) {
        QPalette palette = m_textEdit->palette();
        // The colour is set for all three groups so that the hint looks the same in an inactive
        // window and while the edit is disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            palette.setColor(group, QPalette::PlaceholderText, QColor(QStringLiteral("#CCCCCC")));
        m_textEdit->setPalette(palette);
        m_textEdit->setStyleSheet(QStringLiteral("QTextEdit#textEditChat{color:#999999}"));
    }
    m_sendButton = new AImageButton(QStringLiteral("imageDir:/chat/send"));
    m_sendButton->setObjectName(QStringLiteral("chatSend"));
    field->addWidget(m_textEdit, 0, Qt::AlignVCenter);
    field->addWidget(m_sendButton);

    auto *inputPage = new QWidget;
    auto *inputRow = new QHBoxLayout(inputPage);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(20);
    m_inputRow = inputRow;
    inputRow->addWidget(m_hotButton);
    inputRow->addWidget(m_inputContainer, 1, Qt::AlignVCenter);

    m_muteNotice = new QLabel(QStringLiteral("禁言期间不能发言"));
    m_muteNotice->setTextFormat(Qt::PlainText);
    m_muteNotice->setAlignment(Qt::AlignCenter);
    m_muteNotice->setFixedHeight(40);
    m_muteNotice->setStyleSheet(QStringLiteral("background:%1;color:%2;font-size: 14px;border-radius: 20px;")
                                    .arg(argb(colours.muteBackground), argb(colours.muteText)));

    // The order of the pages matters: setDiscussionEnabled picks 0 for the input and 1 for the
    // notice.
    m_pages = new QStackedWidget;
    m_pages->addWidget(inputPage);
    m_pages->addWidget(m_muteNotice);
    m_pages->setCurrentIndex(0);

    outer->addWidget(m_filterButton);
    outer->addWidget(m_pages, 1, Qt::AlignVCenter);

    connect(m_hotButton, &PopupBtn::clicked, this, &AChatOperateWidget::onHotButtonClicked);
    connect(m_filterButton, &QPushButton::toggled, this, &AChatOperateWidget::sigFilterToggled);
    connect(m_sendButton, &QPushButton::clicked, this, &AChatOperateWidget::onSendButtonClicked);
    connect(m_textEdit, &QTextEdit::textChanged, this, &AChatOperateWidget::textEditChanged);
    connect(m_popup, &HoverDialog::sigAddDot, this, &AChatOperateWidget::sigAddDot);
}

void AChatOperateWidget::resizeEvent(QResizeEvent *event)
{
    ABaseStyleWidget::resizeEvent(event);
    fitToWidth(event->size().width());
}

// Compares the row's width with what its parts need at the wide gap of 20 and then at the narrow
// one of 8. If the two buttons take 80 and the input 180, a row of 300 or more keeps the wide
// gaps, 276 to 299 gets the narrow ones, and below 276 the hot-word button disappears.
void AChatOperateWidget::fitToWidth(int width)
{
    // The text's room: the placeholder whole, inside the edit's frame and
    // document margins, with the input's own margins and the send button.
    const QFontMetrics metrics(m_textEdit->font());
    const int text = metrics.horizontalAdvance(m_textEdit->placeholderText())
                     + 2 * qCeil(m_textEdit->document()->documentMargin()) + 2 * m_textEdit->frameWidth() + 2;
    const QMargins field = m_inputContainer->layout()->contentsMargins();
    const int input = field.left() + text + m_inputContainer->layout()->spacing() + m_sendButton->sizeHint().width()
                      + field.right();
    // The hot-word button is counted even while it is hidden. Its fixed width keeps the sum the
    // same in both states, so the button returns at the same width at which it went.
    const int buttons = m_filterButton->sizeHint().width() + m_hotButton->width();
    const int gap = width >= buttons + 2 * 20 + input ? 20 : 8;
    m_outerRow->setSpacing(gap);
    m_inputRow->setSpacing(gap);
    m_hotButton->setVisible(width >= buttons + 2 * gap + input);
}

// The filter button is left out on purpose of the list: it stays usable while nothing can be
// written.
void AChatOperateWidget::setInputDisabled(bool disabled)
{
    m_hotButton->setDisabled(disabled);
    m_textEdit->setDisabled(disabled);
    m_sendButton->setDisabled(disabled);
}

// Shares the disabled state with setInputDisabled, and the later call wins: opening the discussion
// also enables an input that was disabled separately.
void AChatOperateWidget::setDiscussionEnabled(bool enabled)
{
    setInputDisabled(!enabled);
    m_pages->setCurrentIndex(enabled ? 0 : 1);
}

// Clearing fires textChanged as well; the limiter finds nothing to cut in an empty text and
// returns at once.
void AChatOperateWidget::clearInput()
{
    m_textEdit->clear();
}

bool AChatOperateWidget::isFilterChecked() const
{
    return m_filterButton->isChecked();
}

// The signal goes out first, so directly connected listeners run before the popup is placed and
// shown.
void AChatOperateWidget::onHotButtonClicked()
{
    emit sigHotButtonClicked();
    const QPoint topLeft = m_hotButton->mapToGlobal(QPoint(0, 0));
    // 277 is the x position of the pointer's tip in the popup's background picture, so the tip
    // lands on the middle of the button and the popup's lower edge on its top. For a 40 wide
    // button at (500, 600) and a popup 88 high, the popup goes to (243, 512) and the tip to x 520.
    m_popup->move(topLeft.x() + m_hotButton->width() / 2 - 277, topLeft.y() - m_popup->height());
    m_popup->show();
}

// Passes the text on as it is, even when empty, and leaves it in the edit.
void AChatOperateWidget::onSendButtonClicked()
{
    emit sigSendButtonClicked(m_textEdit->toPlainText());
}

void AChatOperateWidget::onHotWordSend(QString strHotWord)
{
    m_popup->hide();
    emit sigHotWordSend(strHotWord);
}

// Runs on each change of the text, whether typed, pasted or set by code. What is cut is the end of
// the text, even when the new characters went in at the front.
void AChatOperateWidget::textEditChanged()
{
    const QString text = m_textEdit->toPlainText();
    const int keep = fittingLength(text, MaxInputBytes);
    if (keep >= text.size())
        return;
    // The cut is one edit, however long a pasted text was; the connection is
    // off meanwhile so that the cut does not come back here.
    disconnect(m_textEdit, &QTextEdit::textChanged, this, &AChatOperateWidget::textEditChanged);
    // Positions in a plain text document count UTF-16 units, the same unit fittingLength returns,
    // so the number can be used directly. Removing through a cursor also keeps the undo history,
    // which setting the whole text anew would clear.
    QTextCursor cursor(m_textEdit->document());
    cursor.setPosition(keep);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_textEdit->moveCursor(QTextCursor::End);
    emit sigToastTip(QStringLiteral("不可超过60个字符哦"));
    connect(m_textEdit, &QTextEdit::textChanged, this, &AChatOperateWidget::textEditChanged);
}

// Handles the events of the edit only. Return and Enter are swallowed whatever modifier is held,
// so no line break is typed; focus changes are just noted and still reach the edit.
bool AChatOperateWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textEdit) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit sigEnterSendMsg(m_textEdit->toPlainText());
                return true;
            }
            break;
        }
        case QEvent::FocusIn:
            qDebug() << "AChatOperateWidget::eventFilter"
                     << "chatEditFocusIn";
            // Stored on the application object, so code without a pointer to this widget can ask
            // whether the chat input has the focus. With several input bars the last focus event
            // decides the value.
            qApp->setProperty(kwo::appkey::ChatEditFocusIn, true);
            break;
        case QEvent::FocusOut:
            qDebug() << "AChatOperateWidget::eventFilter"
                     << "chatEditFocusOut";
            qApp->setProperty(kwo::appkey::ChatEditFocusIn, false);
            break;
        default:
            break;
        }
    }
    return ABaseStyleWidget::eventFilter(watched, event);
}
