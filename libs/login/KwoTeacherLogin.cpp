/*
 * Builds the login window and runs the login as a chain of three requests. on_pbLogin_clicked()
 * posts the first, and onHttpReply() recognises each answer by its API path, stores it and posts
 * the next. publicKey and loginResult carry data from one step to the following one, so the steps
 * work only in that order. The disabled state of pbLogin marks a running chain; each failure path
 * enables it again through showIdle(), and a new attempt starts from the key request.
 */
#include "login/KwoTeacherLogin.h"

#include "login/KwoDragDrop.h"
#include "login/KwoNetworkAccessManager.h"
#include "common/LogMask.h"
#include "login/LoginSettings.h"
#include "login/RsaEncryptor.h"

#include <QAction>
#include <QDebug>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// onHttpReply() compares these paths with the end of the reply's path, so none of them may be the
// ending of another.
const char kKeyApi[] = "/user/auth/key";
const char kLoginApi[] = "/user/auth/login";
const char kRoleApi[] = "/tav/teaching/teacher/getTeacherRoleDto";
const char kSpinnerFile[] = ":/image/login/loading.apng";

// NoFocus keeps a mouse click on the button from taking the focus out of a line edit; setFocus()
// called from code still works on it.
QPushButton *makeToolButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setContextMenuPolicy(Qt::NoContextMenu);
    return button;
}

// Plain text matters for lbError, which shows failMsg from the server: markup in it appears
// literally instead of being rendered.
QLabel *makeLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit *makeField(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setStyleSheet(QStringLiteral("color:#222222;font-size:14px;"));
    return edit;
}

// Log text for a reply. It goes through LogMask first because the login answer carries the
// sessionId and the token.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
}
} // namespace

KwoTeacherLogin::KwoTeacherLogin(QWidget *parent)
    : QWidget(parent)
    , adminHost(LoginSettings::adminHost())
    , teachingHost(LoginSettings::teachingHost())
{
    // The order is fixed: initUi() works on the widgets that buildUi() creates, and the
    // connections below need both to be done.
    buildUi();
    initUi();

    connect(leAccount, &QLineEdit::returnPressed, this, [this]() {
        if (lePassword->text().isEmpty()) {
            lePassword->setFocus();
            return;
        }
        // With the focus moved off the field, going back to it raises a new FocusIn, and that is
        // what makes eventFilter() clear an error shown by this attempt.
        pbLogin->setFocus();
        on_pbLogin_clicked();
    });
    connect(lePassword, &QLineEdit::returnPressed, this, [this]() {
        pbLogin->setFocus();
        on_pbLogin_clicked();
    });

    // The window is parent, owner and moved widget of the filter at once. Mouse events that a
    // child does not accept propagate up to the window, so dragging works on its empty areas.
    installEventFilter(new KwoDragDrop(this));

    requestManager = new KwoNetworkAccessManager(this);
    connect(requestManager, &KwoNetworkAccessManager::sgnlHttpReply, this, &KwoTeacherLogin::onHttpReply);
    connect(requestManager, &KwoNetworkAccessManager::sgnlHttpError, this, &KwoTeacherLogin::onHttpError);

    // eventFilter() starts and stops both timers without a null check, so they must exist before
    // leAccount gets the focus at the end of this constructor.
    accountClearTimer = new QTimer(this);
    accountClearTimer->setSingleShot(true);
    accountClearTimer->setInterval(50);
    connect(accountClearTimer, &QTimer::timeout, pbAccountClear, &QWidget::hide);
    passwordClearTimer = new QTimer(this);
    passwordClearTimer->setSingleShot(true);
    passwordClearTimer->setInterval(50);
    connect(passwordClearTimer, &QTimer::timeout, pbPwdClear, &QWidget::hide);

    // Only a default: a caller may set another window title after construction.
    setWindowTitle(lbTitle->text());
    leAccount->setFocus();
}

KwoTeacherLogin::~KwoTeacherLogin()
{
    qDebug() << "KwoTeacherLogin::~KwoTeacherLogin";
}

// Creates the widget tree and its layouts. The object names are functional: the "#name" style
// rules and connectSlotsByName() look widgets up by them, so renaming one silently drops its style
// or its slot.
void KwoTeacherLogin::buildUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KwoTeacherLogin"));
    // Without a selector this rule also reaches the child widgets. Those that need a border or a
    // background of their own set it in their own style sheet, often limited by "#name" so that it
    // does not spread to their children.
    setStyleSheet(QStringLiteral("border:0px solid red;"));

    auto *verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // The margin leaves room for the shadow that initUi() puts around wdBack with a blur radius of
    // 10. Of the 420 x 576 window, wdBack gets 400 x 556.
    verticalLayout_2->setContentsMargins(10, 10, 10, 10);
    verticalLayout_2->setSpacing(0);

    wdBack = new QWidget(this);
    wdBack->setObjectName(QStringLiteral("wdBack"));
    wdBack->setFocusPolicy(Qt::StrongFocus);
    wdBack->setStyleSheet(QStringLiteral("QWidget#wdBack{background:#FFFFFF;border-radius:4px;}"));
    verticalLayout_2->addWidget(wdBack);

    auto *verticalLayout = new QVBoxLayout(wdBack);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setSpacing(0);

    auto *widget = new QWidget(wdBack);
    widget->setObjectName(QStringLiteral("widget"));
    auto *horizontalLayout_3 = new QHBoxLayout(widget);
    horizontalLayout_3->setContentsMargins(0, 4, 4, 0);
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->addItem(new QSpacerItem(367, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbClose = makeToolButton(widget, "pbClose");
    pbClose->setFixedSize(24, 24);
    pbClose->setStyleSheet(
        QStringLiteral("QPushButton{image:url(:/image/login/close.png);border-radius:4px;}"
                       "QPushButton:hover{image:url(:/image/login/close_hover.png);background:rgba(255,98,88,0.6);}"));
    horizontalLayout_3->addWidget(pbClose);
    verticalLayout->addWidget(widget);

    auto *widget_2 = new QWidget(wdBack);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    auto *verticalLayout_3 = new QVBoxLayout(widget_2);
    verticalLayout_3->setContentsMargins(32, 40, 32, 48);
    verticalLayout_3->setSpacing(0);
    verticalLayout->addWidget(widget_2, 1);

    auto *label = makeLabel(widget_2, "label");
    label->setFixedHeight(80);
    label->setStyleSheet(QStringLiteral("image:url(:/image/login/logo.png);"));
    verticalLayout_3->addWidget(label);
    verticalLayout_3->addItem(new QSpacerItem(20, 16, QSizePolicy::Minimum, QSizePolicy::Fixed));

    lbTitle = makeLabel(widget_2, "lbTitle");
    lbTitle->setAlignment(Qt::AlignCenter);
    lbTitle->setStyleSheet(QStringLiteral("font-size:20px;color:#222222;font-weight:500;"));
    lbTitle->setText(QStringLiteral("KWO教师端"));
    verticalLayout_3->addWidget(lbTitle);
    verticalLayout_3->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *widget_3 = new QWidget(widget_2);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    // The row has a fixed height of its own, so the fields below do not jump when lbError is shown
    // or hidden.
    widget_3->setFixedHeight(20);
    auto *gridLayout = new QGridLayout(widget_3);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    lbError = makeLabel(widget_3, "lbError");
    lbError->setStyleSheet(
        QStringLiteral("font-size:14px;color:#FF6258;margin-left:10px;padding-left:20px;padding-bottom:2px;"
                       "background-image:url(:/image/login/warning.png);background-repeat:no-repeat;"
                       "background-position:left;"));
    lbError->setText(QStringLiteral("账号或密码错误"));
    gridLayout->addWidget(lbError, 0, 0);
    verticalLayout_3->addWidget(widget_3);
    verticalLayout_3->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));

    wdAccount = new QWidget(widget_2);
    wdAccount->setObjectName(QStringLiteral("wdAccount"));
    wdAccount->setFixedHeight(42);
    wdAccount->setStyleSheet(QStringLiteral("QWidget#wdAccount{border: 1px solid #CCCCCC;border-radius: 4px;}"));
    auto *horizontalLayout = new QHBoxLayout(wdAccount);
    horizontalLayout->setContentsMargins(6, 1, 1, 1);
    horizontalLayout->setSpacing(0);
    auto *label_4 = makeLabel(wdAccount, "label_4");
    label_4->setFixedWidth(30);
    label_4->setStyleSheet(QStringLiteral("image:url(:/image/login/profile.png);"));
    horizontalLayout->addWidget(label_4);
    leAccount = makeField(wdAccount, "leAccount");
    leAccount->setPlaceholderText(QStringLiteral("请输入账号"));
    horizontalLayout->addWidget(leAccount, 1);
    pbAccountClear = makeToolButton(wdAccount, "pbAccountClear");
    pbAccountClear->setFixedWidth(32);
    pbAccountClear->setStyleSheet(QStringLiteral("image:url(:/image/login/clear.png);margin-right:4px;"));
    horizontalLayout->addWidget(pbAccountClear);
    label_5 = makeLabel(wdAccount, "label_5");
    // The user types only the part before the "@"; postLogin() appends the same domain to the
    // account before encrypting it.
    label_5->setText(QStringLiteral("@") + LoginSettings::mailDomain());
    label_5->setStyleSheet(QStringLiteral(
        "background:#F7F7F7;color:#666666;font-size:14px;border-left:1px solid #EEEEEE;"
        "border-top-right-radius:4px;border-bottom-right-radius:4px;padding-left:8px;padding-right:8px;"));
    horizontalLayout->addWidget(label_5);
    verticalLayout_3->addWidget(wdAccount);
    verticalLayout_3->addItem(new QSpacerItem(20, 24, QSizePolicy::Minimum, QSizePolicy::Fixed));

    wdPassword = new QWidget(widget_2);
    wdPassword->setObjectName(QStringLiteral("wdPassword"));
    wdPassword->setFixedHeight(42);
    wdPassword->setStyleSheet(QStringLiteral("QWidget#wdPassword{border: 1px solid #CCCCCC;border-radius: 4px;}"));
    auto *horizontalLayout_2 = new QHBoxLayout(wdPassword);
    horizontalLayout_2->setContentsMargins(6, 1, 1, 1);
    horizontalLayout_2->setSpacing(0);
    auto *label_6 = makeLabel(wdPassword, "label_6");
    label_6->setFixedWidth(30);
    label_6->setStyleSheet(QStringLiteral("image:url(:/image/login/password.png);"));
    horizontalLayout_2->addWidget(label_6);
    lePassword = makeField(wdPassword, "lePassword");
    lePassword->setEchoMode(QLineEdit::Password);
    lePassword->setPlaceholderText(QStringLiteral("请输入密码"));
    horizontalLayout_2->addWidget(lePassword, 1);
    pbPwdClear = makeToolButton(wdPassword, "pbPwdClear");
    pbPwdClear->setFixedWidth(32);
    pbPwdClear->setStyleSheet(QStringLiteral("image:url(:/image/login/clear.png);"));
    horizontalLayout_2->addWidget(pbPwdClear);
    pbPwdVisiable = makeToolButton(wdPassword, "pbPwdVisiable");
    pbPwdVisiable->setFixedWidth(32);
    // Being checkable, the button keeps the visibility state itself: the style picks the icon from
    // it, and clicked(bool) hands it to the slot.
    pbPwdVisiable->setCheckable(true);
    pbPwdVisiable->setChecked(false);
    pbPwdVisiable->setStyleSheet(QStringLiteral("QPushButton:checked{image:url(:/image/login/eyes_on.png);}"
                                                "QPushButton:!checked{image:url(:/image/login/eyes_off.png);}"));
    horizontalLayout_2->addWidget(pbPwdVisiable);
    verticalLayout_3->addWidget(wdPassword);
    verticalLayout_3->addItem(new QSpacerItem(20, 24, QSizePolicy::Minimum, QSizePolicy::Fixed));

    pbLogin = makeToolButton(widget_2, "pbLogin");
    pbLogin->setFixedHeight(44);
    pbLogin->setText(QStringLiteral("登录"));
    pbLogin->setStyleSheet(QStringLiteral(
        "QPushButton{background:#15D494;border-radius:4px;font-size:14px;color:#FFFFFF;padding-bottom:2px;}"
        "QPushButton:hover{background:#10B77F;}"
        "QPushButton:pressed{background:#0EA371;}"));
    verticalLayout_3->addWidget(pbLogin);
    verticalLayout_3->addItem(new QSpacerItem(20, 48, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto *label_7 = makeLabel(widget_2, "label_7");
    label_7->setAlignment(Qt::AlignCenter);
    label_7->setStyleSheet(QStringLiteral("font-size:14px;color:#CCCCCC;"));
    label_7->setText(QStringLiteral("没有账号？请联系管理员开通"));
    verticalLayout_3->addWidget(label_7);
    verticalLayout_3->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Fixed));

    lbVersion = makeLabel(widget_2, "lbVersion");
    lbVersion->setAlignment(Qt::AlignCenter);
    lbVersion->setStyleSheet(QStringLiteral("font-size:14px;color:#CCCCCC;"));
    // Shown until setVersion() replaces it.
    lbVersion->setText(QStringLiteral("V2.0.0"));
    verticalLayout_3->addWidget(lbVersion);

    // Connects the on_<object name>_<signal> slots, so it has to come after the named children
    // exist. Connecting one of these signals by hand as well would run its slot twice per click.
    QMetaObject::connectSlotsByName(this);
}

void KwoTeacherLogin::initUi()
{
    setFixedSize(420, 576);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::Dialog);
    // The area outside the rounded wdBack stays see-through, which the soft shadow needs.
    setAttribute(Qt::WA_TranslucentBackground);
    // close() also destroys the window, so a holder of a pointer to it must watch for destroyed(),
    // as Login does.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *shadow = new QGraphicsDropShadowEffect(wdBack);
    shadow->setColor(QColor(0, 0, 0, 50));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    wdBack->setGraphicsEffect(shadow);

    spinner = new QLabel(pbLogin);
    spinner->setTextFormat(Qt::PlainText);
    spinner->setObjectName(QStringLiteral("spinner"));
    spinner->setFixedSize(16, 16);
    spinner->hide();
    // The animation needs the "apng" image plug-in; without it the spinner
    // stays empty and the login works all the same.
    if (QImageReader::supportedImageFormats().contains("apng")) {
        spinnerMovie = new QMovie(QString::fromLatin1(kSpinnerFile), "apng", spinner);
        if (spinnerMovie->isValid())
            spinner->setMovie(spinnerMovie);
    }
    auto *loginLayout = new QHBoxLayout(pbLogin);
    // Places the spinner to the left of the centred caption. The button is 336 wide (420 less 2 x
    // 10 and 2 x 32), so its middle is at 168, and the 16-pixel spinner covers 124 to 140.
    loginLayout->setContentsMargins(124, 0, 0, 0);
    loginLayout->setSpacing(0);
    loginLayout->addWidget(spinner);
    loginLayout->addStretch();

    pbAccountClear->hide();
    pbPwdClear->hide();

    // These four widgets send their events through eventFilter(), which handles the border colour,
    // the clear buttons and the error text.
    leAccount->installEventFilter(this);
    lePassword->installEventFilter(this);
    pbAccountClear->installEventFilter(this);
    pbPwdClear->installEventFilter(this);

    auto *enterAction = new QAction(pbLogin);
    // A shortcut works window-wide by default, so Return and the keypad's Enter start a login
    // without pbLogin having the focus. The slot itself has to refuse a second start.
    enterAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    pbLogin->addAction(enterAction);
    connect(enterAction, &QAction::triggered, this, &KwoTeacherLogin::on_pbLogin_clicked);

    // buildUi() leaves a sample text in the label; it must not be seen before a real error occurs.
    lbError->hide();
    lbError->clear();
}

// Returns a fresh object each time, so postTeacherType() can add the session headers without them
// showing up in other requests.
QJsonObject KwoTeacherLogin::commonHeaders() const
{
    return QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                       {QStringLiteral("tav-code"), QStringLiteral("TAV_TEACHING")}};
}

// Only fills the two fields; the login still waits for the user.
void KwoTeacherLogin::setDefaultUser(const QString &account, const QString &password)
{
    leAccount->setText(account);
    lePassword->setText(password);
}

// The hosts are read when a request is posted, so a change applies from the next request on, even
// in the middle of a chain.
void KwoTeacherLogin::setHost(const QString &admin, const QString &teaching)
{
    qDebug() << "KwoTeacherLogin::setHost" << admin << teaching;
    adminHost = admin;
    teachingHost = teaching;
}

// Both "v2.1" and "2.1" are shown as "V2.1".
void KwoTeacherLogin::setVersion(const QString &version)
{
    qDebug() << "KwoTeacherLogin::setVersion" << version;
    QString text = version;
    if (text.startsWith(QLatin1Char('v')))
        text[0] = QLatin1Char('V');
    else
        text.prepend(QLatin1Char('V'));
    lbVersion->setText(text);
}

void KwoTeacherLogin::setRequestTimeout(int ms)
{
    requestManager->setTimeoutMs(ms);
}

// isHidden() reflects only the spinner's own show or hide state, so the answer is right even while
// the login window itself is not on screen.
bool KwoTeacherLogin::spinnerVisible() const
{
    return !spinner->isHidden();
}

// Switches caption, spinner and button together. The enabled state doubles as the lock that
// on_pbLogin_clicked() tests, so passing true while a request is running would allow a second
// chain. spinnerMovie is null when the image plug-in is missing.
void KwoTeacherLogin::setLoginEnabled(bool enabled)
{
    pbLogin->setEnabled(enabled);
    pbLogin->setText(enabled ? QStringLiteral("登录") : QStringLiteral("登录中"));
    spinner->setVisible(!enabled);
    if (spinnerMovie) {
        if (enabled)
            spinnerMovie->stop();
        else
            spinnerMovie->start();
    }
}

void KwoTeacherLogin::showIdle()
{
    setLoginEnabled(true);
}

// Uses the key from the latest key reply, so publicKey must have been stored first. postLogin()
// takes an empty result as failure.
QString KwoTeacherLogin::encryption(const QString &text) const
{
    qDebug() << "KwoTeacherLogin::encryption";
    return RsaEncryptor::encrypt(publicKey, text);
}

// First step of the chain. The key is fetched anew for each attempt and arrives in onHttpReply(),
// which then calls postLogin().
void KwoTeacherLogin::postPubKey()
{
    qDebug() << "KwoTeacherLogin::postPubKey";
    requestManager->post(adminHost, QLatin1String(kKeyApi), commonHeaders(), QJsonObject());
}

// Second step, run once publicKey is stored. The fields are read here, when the key has arrived,
// and not at the click; they stay editable in between.
void KwoTeacherLogin::postLogin()
{
    qDebug() << "KwoTeacherLogin::postLogin";
    const QString account = encryption(leAccount->text() + QStringLiteral("@") + LoginSettings::mailDomain());
    const QString password = encryption(lePassword->text());
    if (account.isEmpty() || password.isEmpty()) {
        // An unusable key: sending empty credentials could only fail later
        // with a misleading message.
        qDebug() << "KwoTeacherLogin::postLogin"
                 << "public key unusable, login stopped.";
        // No request is under way at this point, so no later signal would end the chain: the
        // button has to be released here. onHttpReply() has just hidden lbError, hence the
        // explicit show().
        showIdle();
        lbError->setText(QStringLiteral("登录失败"));
        lbError->show();
        return;
    }
    const QJsonObject body{{QStringLiteral("username"), account},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("rememberMe"), false},
                           {QStringLiteral("type"), QStringLiteral("oa")}};
    requestManager->post(adminHost, QLatin1String(kLoginApi), commonHeaders(), body);
}

// Last step, sent to the teaching host. It takes the session from the "login" entry that
// onHttpReply() stored just before; a missing sessionId or token becomes an empty header value.
void KwoTeacherLogin::postTeacherType()
{
    qDebug() << "KwoTeacherLogin::postTeacherType";
    const QJsonObject login = loginResult.value(QStringLiteral("login")).toObject();
    QJsonObject headers = commonHeaders();
    headers.insert(QStringLiteral("tav"), login.value(QStringLiteral("sessionId")).toString());
    headers.insert(QStringLiteral("Authorization"), login.value(QStringLiteral("token")).toString());
    requestManager->post(teachingHost, QLatin1String(kRoleApi), headers, QJsonObject());
}

void KwoTeacherLogin::on_pbClose_clicked()
{
    close();
}

void KwoTeacherLogin::on_pbAccountClear_clicked()
{
    qDebug() << "KwoTeacherLogin::on_pbAccountClear_clicked";
    leAccount->clear();
}

void KwoTeacherLogin::on_pbPwdClear_clicked()
{
    qDebug() << "KwoTeacherLogin::on_pbPwdClear_clicked";
    lePassword->clear();
}

void KwoTeacherLogin::on_pbPwdVisiable_clicked(bool checked)
{
    qDebug() << "KwoTeacherLogin::on_pbPwdVisiable_clicked";
    // checked is the state after the click, so true means that the password is to be readable now.
    lePassword->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
}

void KwoTeacherLogin::on_pbLogin_clicked()
{
    // One login chain at a time: a second Return (the shortcut does not
    // care that the button is disabled) while one runs does nothing.
    if (!pbLogin->isEnabled())
        return;
    // The text is tested as typed, without trimming. No request has been sent yet and the button
    // is still enabled, so a message is enough.
    if (leAccount->text().isEmpty() || lePassword->text().isEmpty()) {
        lbError->setText(QStringLiteral("账号或密码不正确"));
        lbError->show();
        return;
    }
    // Locks before the first request goes out; from here on, each failing path must reach
    // showIdle().
    setLoginEnabled(false);
    postPubKey();
}

// Drives the chain: a successful answer is stored and triggers the next request, a failed one ends
// it. A missing "success" counts as false, so the empty object that stands for an unreadable body
// stops the login too.
void KwoTeacherLogin::onHttpReply(QString api, QJsonObject result)
{
    qDebug() << "KwoTeacherLogin::onHttpReply" << api << compact(result);
    const bool success = result.value(QStringLiteral("success")).toBool();
    const QString message = result.value(QStringLiteral("failMsg")).toString();
    // This comes before the steps below because postLogin() may put its own error into the label,
    // which would otherwise be overwritten.
    lbError->setVisible(!success);
    lbError->setText(message);

    if (!success) {
        showIdle();
        return;
    }
    // A configured host may carry a path of its own in front of the API path.
    if (api.endsWith(QLatin1String(kKeyApi))) {
        // Here "data" is a plain string, while the two later answers carry an object in it.
        publicKey = result.value(QStringLiteral("data")).toString();
        postLogin();
    } else if (api.endsWith(QLatin1String(kLoginApi))) {
        // insert() replaces the entry of an earlier attempt, so loginResult always holds the
        // latest session.
        loginResult.insert(QStringLiteral("login"), result.value(QStringLiteral("data")).toObject());
        postTeacherType();
    } else if (api.endsWith(QLatin1String(kRoleApi))) {
        loginResult.insert(QStringLiteral("teacherType"), result.value(QStringLiteral("data")).toObject());
        // Emitted before close(), which leads to the deletion of this window. The button stays
        // disabled on this path, so no further login can start from it.
        emit sgnlLoginDone(loginResult);
        close();
    }
}

// Ends the chain whichever request failed; api is only logged. Code 6 is the one error with its
// own text, which asks the user to correct the local time.
void KwoTeacherLogin::onHttpError(QString api, int code)
{
    qDebug() << "KwoTeacherLogin::onHttpError" << api << code;
    showIdle();
    lbError->setText(code == 6 ? QStringLiteral("登录失败，请修改本地时间后重试") : QStringLiteral("登录失败"));
    lbError->show();
}

// Watches the two fields and their clear buttons. It reacts to the events but passes them on to
// the base class, so typing, focus changes and clicks work as usual.
bool KwoTeacherLogin::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == leAccount) {
        if (type == QEvent::FocusIn) {
            wdAccount->setStyleSheet(QStringLiteral("QWidget#wdAccount{border:1px solid #15D494;border-radius: 4px;}"));
            pbAccountClear->show();
            // An old error disappears as soon as the user returns to a field.
            lbError->hide();
            lbError->clear();
        } else if (type == QEvent::FocusOut) {
            wdAccount->setStyleSheet(QStringLiteral("QWidget#wdAccount{border:1px solid #CCCCCC;border-radius: 4px;}"));
            // Hiding is delayed by 50 ms: if the focus was lost to a press on the clear button,
            // that button must still be there to receive the click.
            accountClearTimer->start();
        }
    } else if (watched == lePassword) {
        if (type == QEvent::FocusIn) {
            wdPassword->setStyleSheet(
                QStringLiteral("QWidget#wdPassword{border:1px solid #15D494;border-radius: 4px;}"));
            pbPwdClear->show();
            lbError->hide();
            lbError->clear();
        } else if (type == QEvent::FocusOut) {
            wdPassword->setStyleSheet(
                QStringLiteral("QWidget#wdPassword{border:1px solid #CCCCCC;border-radius: 4px;}"));
            passwordClearTimer->start();
        }
    } else if (watched == pbAccountClear) {
        // Stops the pending hide and gives the focus back, so the button survives until its click
        // clears the field. The second press of a quick pair arrives as MouseButtonDblClick, hence
        // both types.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            accountClearTimer->stop();
            leAccount->setFocus();
        }
    } else if (watched == pbPwdClear) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            passwordClearTimer->stop();
            lePassword->setFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}
