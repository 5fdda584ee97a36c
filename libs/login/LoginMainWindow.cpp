/*
 * Builds the login card, checks what is typed, and turns clicks and Enter into HttpAPI requests.
 * One edit serves two modes: with loadType 2 it takes an SMS code, with 1 a password, and
 * updateLoadTypeUi() redresses it on each switch. A login goes from onBtnLoginClicked() through
 * Param to HttpAPI, whose signals bring the outcome back to the onAPI slots; these free the button
 * and then show an error, open the weak-password dialog, or emit signal_login and hide the window.
 * A code login needs a successful code request first, because codeSent and codeSentTime are tested
 * before anything is sent.
 */
#include "login/LoginMainWindow.h"

#include "login/HttpAPI.h"
#include "login/LineEdit.h"
#include "login/FramelessCard.h"
#include "login/LoginSettings.h"
#include "login/Param.h"
#include "login/WeakPwdWarningDlg.h"
#include "common/AppPropertyKeys.h"

#include <dotbook/Dotbook.h>

#include <QApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Seconds left before a new code may be requested; shared by every window
// of the library.
int g_countdown = LoginMainWindow::kCountdownSeconds;

// Both messages hold non-ASCII characters in UTF-8, so their uses decode them with
// QString::fromUtf8(); QLatin1String, which serves for the style sheet below, would garble them.
const char kPhoneError[] = "请输入正确的手机号码!";
const char kCodeError[] = "验证码错误，请重试";

// The selectors match the object names given in buildUi(), including the spelling le_phone_umber.
// A name changed on one side only loses its style without any error. Some widgets later get a
// small sheet of their own, which overrides just the properties it names, while the rest still
// comes from here.
const char kMainSheet[] =
    "QWidget#wd_number,QWidget#wd_code{margin:0 32 0 32;border-bottom:1px solid #F6F6F6;}"
    "QLabel#lb_error_number,QLabel#lb_error_code{font-size:14px;color:#F55633;}"
    "QPushButton#btn_close{border-image:url(:/image/close.png);}"
    "QPushButton#btn_close:hover{border-image:url(:/image/close_hover.png);}"
    "QPushButton#btn_close:pressed{border-image:url(:/image/close_pressed.png);}"
    "QPushButton#btn_delete{border-image:url(:/image/delete.png);}"
    "QLineEdit#le_phone_umber,QLineEdit#le_password_or_captcha{border:none;font-size:16px;}"
    "QPushButton#btn_captcha{border:1px solid #5EBAD0;border-radius:14px;background:transparent;"
    "color:#5EBAD0;font-size:10px;}"
    "QPushButton#btn_captcha:hover{background:rgba(94,176,214,25);}"
    "QPushButton#btn_captcha:pressed{background:rgba(94,176,214,50);}"
    "QPushButton#btn_captcha:disabled{border:1px solid #CCCCCC;color:#CCCCCC;font-size:10px;}"
    "QPushButton#btn_login{border:none;border-radius:22px;background-color:qlineargradient(spread:pad,"
    "x1:0,y1:0,x2:1,y2:0,stop:0 rgba(96,227,177,255),stop:1 rgba(91,130,247,255));font-size:18px;"
    "color:#FFFFFF;}"
    "QPushButton#btn_login:disabled{background-color:qlineargradient(spread:pad,x1:0,y1:0,x2:1,y2:0,"
    "stop:0 rgba(96,227,177,45),stop:1 rgba(91,130,247,45));}"
    "QPushButton#btn_login:hover{background-color:qlineargradient(spread:pad,x1:0,y1:0,x2:1,y2:0,"
    "stop:0 rgb(128,233,193),stop:1 rgb(124,157,248));}"
    "QPushButton#btn_login:pressed{background-color:qlineargradient(spread:pad,x1:0,y1:0,x2:1,y2:0,"
    "stop:0 rgb(86,204,159),stop:1 rgb(82,119,221));}"
    "QPushButton#btn_switch_password_or_captcha_load{border:none;border-bottom:1px solid #1ED278;"
    "background:#ffffff;color:rgb(30,210,120);font-size:16px;}"
    "QPushButton#btn_switch_password_or_captcha_load:hover{color:rgb(27,189,108);}"
    "QPushButton#btn_switch_password_or_captcha_load:pressed{color:rgb(24,168,96);}"
    // The agreement line: small type on white, so a grey and a green dark
    // enough to read (4.5 and 4.7), as in the lesson's consent dialog.
    "QPushButton#link_btn_notes{border:none;background:#ffffff;color:#767676;font-size:12px;}"
    "QPushButton#link_btn_notes_1,QPushButton#link_btn_notes_2{border:none;background:#ffffff;"
    "color:#00845A;font-size:12px;}";

// The anchored pattern has to cover the whole text, so a valid number with extra characters before
// or after it does not match.
bool exactMatch(const QString &pattern, const QString &text)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    return re.match(text).hasMatch();
}

// Accepts 11 digits that begin with 13 to 19. With the optional zero a match is 1 + 2 + 9 = 12
// characters long, which the length test turns down.
bool isMobileWithOptionalZero(const QString &text)
{
    return exactMatch(QStringLiteral("0?(13|14|15|16|17|18|19)[0-9]{9}"), text) && text.size() == 11;
}

// The object name ties the button to its rules in kMainSheet. Without a focus policy a click
// leaves the keyboard in the edit, so pressing a button does not by itself make the edit report
// that its editing is finished.
QPushButton *makeButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The card's sheet gives the edits a border and a font size but no colour, so the palette supplies
// the colours of text and placeholder. They are set for all three groups, so they stay the same
// when the window becomes inactive or the edit is disabled.
void applyLineEditPalette(QLineEdit *edit)
{
    QPalette palette = edit->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::PlaceholderText, QColor(QStringLiteral("#CCCCCC")));
        palette.setColor(group, QPalette::Text, QColor(QStringLiteral("#333333")));
    }
    edit->setPalette(palette);
}
} // namespace

// The order matters: buildUi() creates the widgets that decorate(), the connections and the update
// calls use. The mode is applied once by hand, since loadType starts at 2 without a switch having
// been clicked.
LoginMainWindow::LoginMainWindow(QWidget *parent)
    : QDialog(parent)
    , now([]() { return QDateTime::currentDateTime(); })
{
    kwologin::FramelessCard::setFrameless(this);
    buildUi();
    kwologin::FramelessCard::decorate(this, main_widget);
    setFixedSize(370, 540);

    setWindowTitle(QStringLiteral("登录"));

    // The interval is the length of one countdown step; the number of steps comes from
    // g_countdown. The timer is not started until a code has been sent.
    countdownTimer = new QTimer(this);
    countdownTimer->setObjectName(QStringLiteral("countdownTimer"));
    countdownTimer->setInterval(1000);
    // No interval is given here because setBtnLoginState() passes it on each start. The dot_index
    // property counts the ticks for onUpdateLoginText().
    dotTimer = new QTimer(this);
    dotTimer->setProperty("dot_index", 0);

    connect(le_phone_umber, &kwologin::LineEdit::signal_focussed, this, &LoginMainWindow::onLePhoneNumberFocus);
    connect(le_phone_umber, &QLineEdit::textChanged, this, &LoginMainWindow::onLePhoneNumberTextChanged);
    connect(le_phone_umber, &QLineEdit::editingFinished, this, &LoginMainWindow::onLePhoneNumberEditingFinished);
    connect(le_password_or_captcha, &QLineEdit::textChanged, this, &LoginMainWindow::onLePwdOrCaptchaTextChanged);
    connect(le_password_or_captcha, &QLineEdit::editingFinished, this,
            &LoginMainWindow::onLePwdOrCaptchaEditingFinished);
    connect(btn_captcha, &QPushButton::clicked, this, &LoginMainWindow::onBtnCaptchaClicked);
    connect(countdownTimer, &QTimer::timeout, this, &LoginMainWindow::onBtnCaptchaTimeout);
    connect(btn_close, &QPushButton::clicked, this, &QWidget::close);
    connect(btn_delete, &QPushButton::clicked, le_phone_umber, &QLineEdit::clear);
    connect(btn_switch_password_or_captcha_load, &QPushButton::clicked, this,
            &LoginMainWindow::onBtnSwitchPasswordOrCaptchaLoadClicked);
    connect(link_btn_notes_1, &QPushButton::clicked, this, &LoginMainWindow::onLinkBtnNotesClicked);
    connect(link_btn_notes_2, &QPushButton::clicked, this, &LoginMainWindow::onLinkBtnNotesClicked);
    connect(btn_login, &QPushButton::clicked, this, &LoginMainWindow::onBtnLoginClicked);
    connect(dotTimer, &QTimer::timeout, this, &LoginMainWindow::onUpdateLoginText);

    // A code can be requested only once a full number has been typed; the number slots enable the
    // button then.
    btn_captcha->setEnabled(false);
    lb_error_number->clear();
    lb_error_code->clear();
    applyLineEditPalette(le_phone_umber);
    applyLineEditPalette(le_password_or_captcha);

    // Created without a parent, so Qt does not delete it along with this window; the destructor
    // does.
    weakPwdDialog = new WeakPwdWarningDlg(nullptr);
    weakPwdDialog->hide();

    updateLoadTypeUi();
    updateLoginButtonState();

    // The API object is reached through instance() and is not owned here. Its results may
    // therefore come from a login this window did not start, which is why onAPILoginResult() looks
    // at loginPending first.
    kwologin::HttpAPI *api = kwologin::HttpAPI::instance();
    connect(api, &kwologin::HttpAPI::signal_api_login_result, this, &LoginMainWindow::onAPILoginResult);
    connect(api, &kwologin::HttpAPI::signal_api_loginMultiErrorMsg, this, &LoginMainWindow::onAPILoginMultiErrorMsg);
    connect(api, &kwologin::HttpAPI::signal_api_login_result_error, this, &LoginMainWindow::onAPILoginResultNetError);
    connect(api, &kwologin::HttpAPI::signal_api_verification_code_result, this,
            &LoginMainWindow::onAPIVerificationCodeResult);
    // The number is typed first: the window opens with the keyboard there.
    le_phone_umber->setFocus();
}

LoginMainWindow::~LoginMainWindow()
{
    // The dialog's own destructor hides the window, and the edit that has the
    // focus then reports its editing finished: by then this window's part of
    // the object is gone, so its slots must no longer be called.
    le_phone_umber->disconnect(this);
    le_password_or_captcha->disconnect(this);
    // It has no parent, so it has to be deleted by hand.
    delete weakPwdDialog;
}

// Creates the widgets and layouts from top to bottom: close button, number, second field, login
// button, mode switch and agreement line. It connects nothing and leaves the placeholders and the
// switch button's text to updateLoadTypeUi(), which must run afterwards.
void LoginMainWindow::buildUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindowClass"));

    auto *horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    // The constructor fixes the window at 370 by 540, so these margins leave 350 by 520 for the
    // card.
    horizontalLayout->setContentsMargins(10, 10, 10, 10);
    horizontalLayout->setSpacing(0);

    main_widget = new QWidget(this);
    main_widget->setObjectName(QStringLiteral("main_widget"));
    // The card's picture and its children's rules in one sheet, given once
    // before anything of the card is laid out: a later change of a sheet
    // whose rules were read already, before the card is first polished,
    // would not be drawn.
    const QString businessName = qApp ? qApp->property(kwo::appkey::BusinessName).toString() : QString();
    // The test is case-sensitive. An empty business name, as when there is no application object,
    // takes the second picture.
    const QString background = businessName.contains(QStringLiteral("Didir"))
                                   ? QStringLiteral(":/image/background_nordia.png")
                                   : QStringLiteral(":/image/background.png");
    main_widget->setStyleSheet(
        QStringLiteral("QWidget#main_widget{background:transparent;border-image:url(%1);border-radius:8px;}")
            .arg(background)
        + QLatin1String(kMainSheet));
    horizontalLayout->addWidget(main_widget);

    auto *verticalLayout_3 = new QVBoxLayout(main_widget);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setContentsMargins(12, 12, 12, 18);
    verticalLayout_3->setSpacing(12);

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setSpacing(6);
    // The expanding spacer takes the free width and so pushes the close button to the right edge.
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btn_close = makeButton(main_widget, "btn_close");
    btn_close->setFixedSize(16, 16);
    horizontalLayout_2->addWidget(btn_close);
    verticalLayout_3->addLayout(horizontalLayout_2);

    verticalLayout_3->addItem(new QSpacerItem(20, 175, QSizePolicy::Minimum, QSizePolicy::Fixed));

    wd_number = new QWidget(main_widget);
    wd_number->setObjectName(QStringLiteral("wd_number"));
    auto *verticalLayout_2 = new QVBoxLayout(wd_number);
    verticalLayout_2->setContentsMargins(32, 0, 32, 2);
    verticalLayout_2->setSpacing(2);
    auto *horizontalLayout_4 = new QHBoxLayout;
    lb_error_number = new QLabel(wd_number);
    // onAPILoginMultiErrorMsg() passes on text that comes from the API. The plain format shows any
    // markup in it as typed instead of rendering it.
    lb_error_number->setTextFormat(Qt::PlainText);
    lb_error_number->setObjectName(QStringLiteral("lb_error_number"));
    horizontalLayout_4->addWidget(lb_error_number);
    horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_2->addLayout(horizontalLayout_4);
    auto *horizontalLayout_5 = new QHBoxLayout;
    le_phone_umber = new kwologin::LineEdit(wd_number);
    le_phone_umber->setObjectName(QStringLiteral("le_phone_umber"));
    le_phone_umber->setFixedHeight(28);
    // Well above the 11 digits of a number, so a longer paste still gets in and is cut by
    // onLePhoneNumberTextChanged().
    le_phone_umber->setMaxLength(120);
    // The application's key log counts what is typed here, never the keys.
    le_phone_umber->setProperty("keyLogCountOnly", true);
    horizontalLayout_5->addWidget(le_phone_umber);
    btn_delete = makeButton(wd_number, "btn_delete");
    btn_delete->setFixedSize(16, 16);
    horizontalLayout_5->addWidget(btn_delete);
    verticalLayout_2->addLayout(horizontalLayout_5);
    verticalLayout_3->addWidget(wd_number);

    wd_code = new QWidget(main_widget);
    wd_code->setObjectName(QStringLiteral("wd_code"));
    auto *verticalLayout = new QVBoxLayout(wd_code);
    verticalLayout->setContentsMargins(32, 0, 32, 2);
    verticalLayout->setSpacing(2);
    auto *horizontalLayout_3 = new QHBoxLayout;
    lb_error_code = new QLabel(wd_code);
    lb_error_code->setTextFormat(Qt::PlainText);
    lb_error_code->setObjectName(QStringLiteral("lb_error_code"));
    horizontalLayout_3->addWidget(lb_error_code);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout_3);
    auto *horizontalLayout_6 = new QHBoxLayout;
    le_password_or_captcha = new kwologin::LineEdit(wd_code);
    le_password_or_captcha->setObjectName(QStringLiteral("le_password_or_captcha"));
    le_password_or_captcha->setFixedHeight(28);
    le_password_or_captcha->setMaxLength(120);
    // Counts only here as well, since this edit holds the password or the code.
    le_password_or_captcha->setProperty("keyLogCountOnly", true);
    horizontalLayout_6->addWidget(le_password_or_captcha);
    btn_captcha = makeButton(wd_code, "btn_captcha");
    btn_captcha->setFixedSize(90, 28);
    btn_captcha->setText(QStringLiteral("获取验证码"));
    horizontalLayout_6->addWidget(btn_captcha);
    verticalLayout->addLayout(horizontalLayout_6);
    verticalLayout_3->addWidget(wd_code);

    verticalLayout_3->addItem(new QSpacerItem(20, 17, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *horizontalLayout_9 = new QHBoxLayout;
    horizontalLayout_9->setSpacing(6);
    // Equal expanding spacers on both sides centre the button; the switch button and the agreement
    // line below are centred in the same way.
    horizontalLayout_9->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btn_login = makeButton(main_widget, "btn_login");
    btn_login->setFixedSize(286, 45);
    btn_login->setText(QStringLiteral("登录"));
    horizontalLayout_9->addWidget(btn_login);
    horizontalLayout_9->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_3->addLayout(horizontalLayout_9);

    auto *horizontalLayout_8 = new QHBoxLayout;
    horizontalLayout_8->setSpacing(6);
    horizontalLayout_8->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btn_switch_password_or_captcha_load = makeButton(main_widget, "btn_switch_password_or_captcha_load");
    btn_switch_password_or_captcha_load->setFixedHeight(20);
    btn_switch_password_or_captcha_load->setCursor(Qt::PointingHandCursor);
    horizontalLayout_8->addWidget(btn_switch_password_or_captcha_load);
    horizontalLayout_8->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_3->addLayout(horizontalLayout_8);

    // This vertical spacer can grow while the two above are fixed, so it takes the spare height
    // and keeps the agreement line at the bottom of the card.
    verticalLayout_3->addItem(new QSpacerItem(20, 49, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *horizontalLayout_7 = new QHBoxLayout;
    horizontalLayout_7->setSpacing(0);
    horizontalLayout_7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Plain words in the shape of a button, so that they line up with the two links beside them;
    // its click is not connected to anything.
    link_btn_notes = makeButton(main_widget, "link_btn_notes");
    link_btn_notes->setText(QStringLiteral("登录代表您已阅读并同意"));
    link_btn_notes_1 = makeButton(main_widget, "link_btn_notes_1");
    link_btn_notes_1->setText(QStringLiteral("《用户服务协议》"));
    link_btn_notes_1->setCursor(Qt::PointingHandCursor);
    link_btn_notes_2 = makeButton(main_widget, "link_btn_notes_2");
    link_btn_notes_2->setText(QStringLiteral("《隐私协议》"));
    link_btn_notes_2->setCursor(Qt::PointingHandCursor);
    horizontalLayout_7->addWidget(link_btn_notes);
    horizontalLayout_7->addWidget(link_btn_notes_1);
    horizontalLayout_7->addWidget(link_btn_notes_2);
    horizontalLayout_7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_3->addLayout(horizontalLayout_7);
}

// Changes the length of a step, not the number of steps: at 10 ms a full countdown of 60 takes 600
// ms. If the timer is running, Qt restarts it with the new interval.
void LoginMainWindow::setCountdownInterval(int ms)
{
    countdownTimer->setInterval(ms);
}

// The same clock dates the sent code and later measures its age, so changing it between the two
// shifts the result. It must hold a callable, as calling an empty std::function throws.
void LoginMainWindow::setClock(std::function<QDateTime()> clock)
{
    now = std::move(clock);
}

// The number slots ask this before they enable the code button, so that editing the number does
// not cut the waiting time short.
bool LoginMainWindow::countdownRunning() const
{
    return countdownTimer->isActive();
}

// Writes the value as one line of compact JSON. Without a dotbook the record is dropped and the
// caller goes on as usual.
void LoginMainWindow::addDot(const QString &id, const QJsonObject &value)
{
    if (Dotbook *book = Param::dotbook())
        book->AddDot(id, QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
}

// Two digits from 13 to 19 and nine more, 11 in all. Spaces, dashes or a country prefix make the
// number invalid.
bool LoginMainWindow::isValidPhone(const QString &text)
{
    return exactMatch(QStringLiteral("(13|14|15|16|17|18|19)[0-9]{9}"), text);
}

// A password passes with at least 8 characters, among them a digit and an ASCII letter of either
// case. So abcd1234 passes, while abc1234 (7 characters), 12345678 (no letter) and abcdefgh (no
// digit) are weak. Other characters add to the length only.
bool LoginMainWindow::isWeakPassword(const QString &password)
{
    if (password.size() <= 7)
        return true;
    if (!password.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return true;
    return !password.contains(QRegularExpression(QStringLiteral("[a-z]")))
           && !password.contains(QRegularExpression(QStringLiteral("[A-Z]")));
}

// Looks only at whether both fields hold something; the number and the code are checked in
// onBtnLoginClicked().
void LoginMainWindow::updateLoginButtonState()
{
    btn_login->setEnabled(!le_phone_umber->text().isEmpty() && !le_password_or_captcha->text().isEmpty());
}

void LoginMainWindow::updateLoadTypeUi()
{
    // Emptied before the echo mode changes: otherwise a typed password would become readable on
    // switching to the code mode. If there was text, clearing it also updates the login button
    // through textChanged.
    le_password_or_captcha->clear();
    if (loadType == 1) {
        le_password_or_captcha->setEchoMode(QLineEdit::Password);
        btn_captcha->hide();
        // The switch button names the mode it leads to, not the present one; the same holds in the
        // other branch.
        btn_switch_password_or_captcha_load->setText(QStringLiteral("验证码登录"));
        le_password_or_captcha->setPlaceholderText(QStringLiteral("请输入密码"));
        le_phone_umber->setPlaceholderText(QStringLiteral("请输入账号"));
    } else if (loadType == 2) {
        le_password_or_captcha->setEchoMode(QLineEdit::Normal);
        btn_captcha->show();
        btn_switch_password_or_captcha_load->setText(QStringLiteral("密码登录"));
        le_password_or_captcha->setPlaceholderText(QStringLiteral("请输入验证码"));
        le_phone_umber->setPlaceholderText(QStringLiteral("请输入手机号"));
    }
}

// Prefills the number only if it is a complete one, and otherwise leaves the edit as it is.
// Setting the text runs onLePhoneNumberTextChanged(), so the buttons follow as if it had been
// typed.
void LoginMainWindow::setDefaultUserMsg(const QString &name, const QPixmap &picture)
{
    Q_UNUSED(picture)
    if (isMobileWithOptionalZero(name))
        le_phone_umber->setText(name);
}

// Checks the number when the focus leaves the edit. An empty edit is passed over, so merely going
// through it shows no error.
void LoginMainWindow::onLePhoneNumberFocus(bool has_focus)
{
    if (has_focus)
        return;
    const QString text = le_phone_umber->text();
    if (!text.isEmpty() && !isMobileWithOptionalZero(text))
        setNumberError(QStringLiteral("手机号由11位数字组成"));
}

// Checks as much as can be judged so far: the first character must be 1, the first two 13 to 19,
// and anything longer must be digits only. The prefix is not reported again for longer text: a
// pasted 12345 shows no message here, but the code button stays disabled, and the message follows
// when editing finishes.
void LoginMainWindow::onLePhoneNumberTextChanged(const QString &text)
{
    // Disabled on every change and enabled again only at the end, so that no path leaves it
    // enabled for a number that has become incomplete.
    btn_captcha->setEnabled(false);
    updateLoginButtonState();
    if (text.isEmpty())
        return;
    // Keeps the first 11 characters. Setting the text calls this slot again for the shortened text
    // before the outer call goes on.
    if (text.size() > 11)
        le_phone_umber->setText(text.left(11));

    // Read again because the argument may still hold the longer text from before the cut.
    const QString current = le_phone_umber->text();
    if (current.size() == 1) {
        if (current != QLatin1String("1"))
            setNumberError(QString::fromUtf8(kPhoneError));
    } else if (current.size() == 2) {
        if (!exactMatch(QStringLiteral("(13|14|15|16|17|18|19)"), current))
            setNumberError(QString::fromUtf8(kPhoneError));
    } else if (!exactMatch(QStringLiteral("[0-9]*"), current)) {
        setNumberError(QString::fromUtf8(kPhoneError));
    } else if (isValidPhone(current) && !countdownRunning()) {
        btn_captcha->setEnabled(true);
    }
}

// Runs on Enter or when the focus leaves, and applies the full check, so it also reports numbers
// that are too short, which the typing slot lets pass.
void LoginMainWindow::onLePhoneNumberEditingFinished()
{
    const QString text = le_phone_umber->text();
    if (text.isEmpty())
        return;
    if (isValidPhone(text) && !countdownRunning())
        btn_captcha->setEnabled(true);
    if (!isValidPhone(text))
        setNumberError(QString::fromUtf8(kPhoneError));
}

void LoginMainWindow::onLePwdOrCaptchaTextChanged(const QString &text)
{
    Q_UNUSED(text)
    updateLoginButtonState();
}

void LoginMainWindow::onLePwdOrCaptchaEditingFinished() {}

void LoginMainWindow::onHideLe1Prompt()
{
    lb_error_number->clear();
}

void LoginMainWindow::onHideLe2Prompt()
{
    lb_error_code->clear();
}

// The record is written before the check, so clicks with an invalid number are recorded too. The
// colon is part of its JSON key.
void LoginMainWindow::onBtnCaptchaClicked()
{
    addDot(QStringLiteral("KWOZXJSDZXZB_40"), QJsonObject{{QStringLiteral("phone_number:"), le_phone_umber->text()}});
    const QString phone = le_phone_umber->text();
    if (!isValidPhone(phone)) {
        setNumberError(QString::fromUtf8(kPhoneError));
        return;
    }
    btn_captcha->setStyleSheet(
        QStringLiteral("QPushButton#btn_captcha:disabled{border: 1px solid #CCCCCC;color: #CCCCCC;font-size:10px;}"));
    // Stays disabled while the request runs. A success keeps it so for the countdown, and a
    // failure enables it at once for another try.
    btn_captcha->setEnabled(false);
    kwologin::HttpAPI::instance()->requestVerificationCode(phone);
}

void LoginMainWindow::onAPIVerificationCodeResult(bool is_success, int error_code)
{
    if (is_success) {
        codeSent = true;
        // Each new code starts its validity afresh; onBtnLoginClicked() measures the age from this
        // moment.
        codeSentTime = now();
        btn_captcha->setStyleSheet(QStringLiteral(
            "QPushButton#btn_captcha:disabled{border: 1px solid #CCCCCC;color: #CCCCCC;font-size:12px;}"));
        btn_captcha->setText(QStringLiteral("60s"));
        countdownTimer->start();
        return;
    }
    // The unregistered number is reported at the number field, other failures at the code field.
    if (error_code == 1001)
        setNumberError(QStringLiteral("手机号未注册，请前往APP注册。"));
    else
        setCodeError(QStringLiteral("短信发送失败，请重试"));
    btn_captcha->setText(QStringLiteral("重新获取"));
    btn_captcha->setEnabled(true);
}

// One step of the countdown. From 60 the button shows 59s down to 1s; the sixtieth tick reaches 0,
// restores the counter for the next code and stops the timer, after which countdownRunning() is
// false again.
void LoginMainWindow::onBtnCaptchaTimeout()
{
    --g_countdown;
    if (g_countdown != 0) {
        btn_captcha->setText(QStringLiteral("%1s").arg(g_countdown));
        return;
    }
    g_countdown = kCountdownSeconds;
    countdownTimer->stop();
    // Enabled without looking at the number, which onBtnCaptchaClicked() checks before it sends a
    // request.
    btn_captcha->setEnabled(true);
    btn_captcha->setStyleSheet(
        QStringLiteral("QPushButton#btn_captcha:disabled{border: 1px solid #CCCCCC;color: #CCCCCC;font-size:10px;}"));
    btn_captcha->setText(QStringLiteral("重新获取"));
}

void LoginMainWindow::onBtnClose()
{
    close();
}

// The number stays when the mode changes, while updateLoadTypeUi() empties the second field.
void LoginMainWindow::onBtnSwitchPasswordOrCaptchaLoadClicked()
{
    loadType = loadType == 2 ? 1 : 2;
    updateLoadTypeUi();
    le_phone_umber->setFocus();
}

// Serves both links and tells them apart by sender(). Called other than by one of their signals,
// it opens nothing.
void LoginMainWindow::onLinkBtnNotesClicked()
{
    QString url;
    if (sender() == link_btn_notes_1)
        url = LoginSettings::userAgreementUrl();
    else if (sender() == link_btn_notes_2)
        url = LoginSettings::privacyPolicyUrl();
    else
        return;
    QDesktopServices::openUrl(QUrl(url));
}

// Starts a login from the button or from Enter. The checks run from the number to the code's
// length and age, and the first that fails shows its message and sends nothing.
void LoginMainWindow::onBtnLoginClicked()
{
    // The disabled button alone would not prevent a second request: Enter calls this slot
    // directly, and typing during a login enables the button again through
    // updateLoginButtonState().
    if (loginInFlight) {
        qDebug() << "LoginMainWindow: a login is under way";
        return;
    }
    const QString phone = le_phone_umber->text();
    addDot(QStringLiteral("KWOZXJSDZXZB_39"),
           QJsonObject{{QStringLiteral("load_type:"),
                        loadType == 1 ? QStringLiteral("Password") : QStringLiteral("VerificationCode")},
                       {QStringLiteral("phone_number:"), phone}});
    // Required in both modes, password login included.
    if (!isValidPhone(phone)) {
        setNumberError(QString::fromUtf8(kPhoneError));
        return;
    }
    const QString second = le_password_or_captcha->text();
    // Just one of the two is filled, depending on the mode; the other stays empty.
    const QString password = loadType == 1 ? second : QString();
    const QString code = loadType == 2 ? second : QString();

    if (loadType == 2) {
        // Only the length of the code is checked here; whether it is the right one shows in the
        // reply.
        if (!codeSent || code.size() != 6) {
            setCodeError(QString::fromUtf8(kCodeError));
            return;
        }
        // A clock set back makes the difference negative, which counts as
        // expired.
        const quint64 elapsed = static_cast<quint64>(codeSentTime.secsTo(now()));
        // At 300 seconds the code still passes, at 301 it is refused. A difference of -1 becomes
        // 18446744073709551615 as unsigned and is refused as well.
        if (elapsed > static_cast<quint64>(kCodeValiditySeconds)) {
            setCodeError(QString::fromUtf8(kCodeError));
            return;
        }
    }

    loginPending = true;
    loginInFlight = true;
    // requestLogin() takes no arguments, so the login data has to be in Param before the call.
    // onAPILoginResult() reads the password back from there.
    Param::setLoginParam(loadType, phone, password, code);
    kwologin::HttpAPI::instance()->requestLogin();
    setBtnLoginState(true);
}

// Takes the reply as a success only if ry_id, user_id and token are all non-empty strings; a
// missing field or one of another type reads as empty.
void LoginMainWindow::onAPILoginResult(QJsonObject result)
{
    const QString ryId = result.value(QStringLiteral("ry_id")).toString();
    const QString userId = result.value(QStringLiteral("user_id")).toString();
    const QString token = result.value(QStringLiteral("token")).toString();
    if (!loginPending)
        return;
    loginInFlight = false;
    setBtnLoginState(false);

    if (ryId.isEmpty() || userId.isEmpty() || token.isEmpty()) {
        if (loadType == 1)
            setNumberError(QStringLiteral("账户或密码错误，请重新输入"));
        else
            setCodeError(QString::fromUtf8(kCodeError));
        le_password_or_captcha->setFocus();
        return;
    }

    // The stored values are those the login was sent with; the edits may have changed while it was
    // under way.
    const LoginParam param = Param::loginParam();
    if (param.loginType == 1 && isWeakPassword(param.password)) {
        // With a weak password the login stops here: signal_login is not emitted and this window
        // stays open behind the warning.
        weakPwdDialog->setUserName(param.username);
        weakPwdDialog->show();
        return;
    }

    // Adds the number for the receivers of signal_login; insert() replaces a phone_number the
    // reply may already have.
    result.insert(QStringLiteral("phone_number"), le_phone_umber->text());
    emit signal_login(result);
    // Hides a little after the signal. As this window is the timer's context, the call is dropped
    // if the window is destroyed before then.
    QTimer::singleShot(300, this, &LoginMainWindow::onHideMainWindow);
}

// Ends the login and shows the API's own text unchanged under the number field, in either mode.
void LoginMainWindow::onAPILoginMultiErrorMsg(QString errorMsg)
{
    loginInFlight = false;
    setBtnLoginState(false);
    le_password_or_captcha->setFocus();
    setNumberError(errorMsg);
}

void LoginMainWindow::onAPILoginResultNetError(int err_code)
{
    loginInFlight = false;
    setBtnLoginState(false);
    // Code 6 gets a message asking to correct the local time; other codes are shown as a network
    // error.
    setNumberError(err_code == 6 ? QStringLiteral("登录失败，请修改本地时间后重试")
                                 : QStringLiteral("抱歉，网络错误，请重试哦"));
    le_password_or_captcha->setFocus();
}

void LoginMainWindow::onHideMainWindow()
{
    hide();
}

// Switches the login button between its busy look with moving dots and its normal one. The API
// slots must call it with false, or the dots go on.
void LoginMainWindow::setBtnLoginState(bool loggingIn)
{
    qDebug() << "LoginMainWindow::setBtnLoginState" << loggingIn;
    btn_login->setEnabled(!loggingIn);
    if (loggingIn) {
        // Left-aligned with a fixed padding, so the words stay in place as dots are added; centred
        // text would shift with each one.
        btn_login->setStyleSheet(
            QStringLiteral("QPushButton#btn_login:disabled{text-align: left;padding-left:110px; background-color: "
                           "qlineargradient(spread:pad, x1:0, y1:0, x2 : 1, y2 : 0, stop : 0 rgba(175, 241, 216, 255), "
                           "stop : 1 rgba(173, 193, 251, 255));color:#FFFFFF;}"));
        dotTimer->start(300);
        dotTimer->setProperty("dot_index", 0);
        btn_login->setText(QStringLiteral("登录中"));
    } else {
        // Stopped before the text is restored, as a later tick would write the busy text over it.
        dotTimer->stop();
        btn_login->setText(QStringLiteral("登录"));
        btn_login->setStyleSheet(QStringLiteral(
            "QPushButton#btn_login:disabled{background-color: qlineargradient(spread:pad, x1:0, y1:0, x2 : 1, "
            "y2 : 0, stop : 0 rgba(96, 227, 177, 45), stop : 1 rgba(91, 130, 247, 45));color:#FFFFFF;}"));
    }
}

// The remainder by 4 gives 0, 1, 2, 3 dots and then 0 again: tick 5 shows 5 % 4 = 1 dot.
void LoginMainWindow::onUpdateLoginText()
{
    const int n = dotTimer->property("dot_index").toInt();
    btn_login->setText(QStringLiteral("登录中") + QString(n % 4, QLatin1Char('.')));
    dotTimer->setProperty("dot_index", n + 1);
}

// Shows the message and a red line under the number field for two seconds. The timer is bound to
// this window, so its lambda does not run once the window is gone.
void LoginMainWindow::setNumberError(const QString &message)
{
    qDebug() << "LoginMainWindow::setNumberError" << message;
    lb_error_number->setText(message);
    // Overrides the bottom border alone; the margins still come from the card's sheet.
    wd_number->setStyleSheet(QStringLiteral("QWidget#wd_number{border-bottom:1px solid #F55633;}"));
    QTimer::singleShot(2000, this, [this]() {
        lb_error_number->clear();
        wd_number->setStyleSheet(QStringLiteral("QWidget#wd_number{border-bottom:1px solid #F6F6F6;}"));
    });
}

// The counterpart of setNumberError() for the password or code field, with the same two seconds.
void LoginMainWindow::setCodeError(const QString &message)
{
    qDebug() << "LoginMainWindow::setCodeError" << message;
    lb_error_code->setText(message);
    wd_code->setStyleSheet(QStringLiteral("QWidget#wd_code{border-bottom:1px solid #F55633;}"));
    QTimer::singleShot(2000, this, [this]() {
        lb_error_code->clear();
        wd_code->setStyleSheet(QStringLiteral("QWidget#wd_code{border-bottom:1px solid #F6F6F6;}"));
    });
}

void LoginMainWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        qDebug() << "Key Enter";
        // A held key repeats its event, so after one login attempt Enter is ignored for two
        // seconds.
        if (enterAllowed) {
            enterAllowed = false;
            onBtnLoginClicked();
            QTimer::singleShot(2000, this, &LoginMainWindow::onPressKeyEnterDelay);
        }
    }
    // Calls QWidget's handler and not QDialog's, so QDialog's own handling of Enter (default
    // button) and Escape (reject) does not run.
    QWidget::keyPressEvent(event);
}

void LoginMainWindow::onPressKeyEnterDelay()
{
    enterAllowed = true;
}

// Lets the frameless window be dragged by its surface. The offset is the cursor's place within the
// window: at (100, 50) with the cursor at (150, 70) it is (50, 20).
void LoginMainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging = true;
        dragOffset = event->globalPos() - pos();
        event->accept();
    }
}

void LoginMainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging && event->buttons() != Qt::NoButton) {
        // Keeps the grabbed point under the cursor: with an offset of (50, 20), a cursor at (200,
        // 90) moves the window to (150, 70).
        move(event->globalPos() - dragOffset);
        event->accept();
    }
}

// Releasing any button ends the drag, not just the left one.
void LoginMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    dragging = false;
}
