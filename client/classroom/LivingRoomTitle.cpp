/*
 * Builds the classroom's title bar and turns its clicks into window changes, pop-ups or signals.
 * Five buttons share slotBtnClicked, which tells them apart by object name; the definition and
 * reacquire buttons have slots and pop-ups of their own. Minimising and maximising act directly on
 * the widget two levels up, while leaving, toasts, definition changes and reacquiring go out as
 * signals. One single-shot timer closes the reacquire pop-up and another limits how often eye
 * protection can be switched. The constructor has to create the reacquire pop-up before setupUi,
 * which attaches it to its button.
 */
#include "classroom/LivingRoomTitle.h"

#include "interactions/AGoldWidget.h"
#include "widgets/ADefinitionPopWidget.h"
#include "lesson/ClassroomDot.h"
#include "classroom/ClassroomResources.h"
#include "classroom/ReacquireInteractiveProblemWidget.h"
#include "common/AppPropertyKeys.h"

#include <trellis/ATextButton.h>
#include <trellis/PopupBtn.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QVariant>

namespace {

QString threeStateStyle(const char *button, const QString &image)
{
    // Both arguments go in with one arg call, so a percent sign inside a name is not substituted
    // again. With livingRoomTitleMax and roomTitleMax the hover rule selects
    // QPushButton#livingRoomTitleMax and loads roomTitleMax_hover.png.
    return QStringLiteral("QPushButton#%1{border-image:url(imageDir:/roomTitle/%2.png);}"
                          "QPushButton#%1::hover{border-image:url(imageDir:/roomTitle/%2_hover.png);}"
                          "QPushButton#%1::pressed{border-image:url(imageDir:/roomTitle/%2_press.png);}")
        .arg(QLatin1String(button), image);
}

QString eyeStyle(bool enabled)
{
    return threeStateStyle("EyeProtectionMode", enabled ? QStringLiteral("eye_enabled") : QStringLiteral("eye_white"));
}

QString maxStyle(bool maximised)
{
    return threeStateStyle("livingRoomTitleMax",
                           maximised ? QStringLiteral("roomTitleNormal") : QStringLiteral("roomTitleMax"));
}

// The object name does two jobs: the style sheets select the button by it, and slotBtnClicked
// dispatches on it. Renaming a button means changing all of these places together.
QPushButton *titleButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setMouseTracking(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

LivingRoomTitle::LivingRoomTitle(QWidget *parent)
    : QWidget(parent)
{
    kwoclassroom::ensureClassroomPictures();
    m_reacquirePopup = new ReacquireInteractiveProblemWidget(this);
    // The Popup flag makes this child a window of its own, so it is placed in global coordinates.
    // The title bar still owns and deletes it.
    m_reacquirePopup->setWindowFlags(m_reacquirePopup->windowFlags() | Qt::Popup);
    connect(m_reacquirePopup, &ReacquireInteractiveProblemWidget::signalReacquireInteractiveProblem, this,
            &LivingRoomTitle::onReacquireConfirmed);

    // The popup closes by itself once, PopupLifeMs after it was shown.
    m_popupTimer.setInterval(PopupLifeMs);
    m_popupTimer.setSingleShot(true);
    connect(&m_popupTimer, &QTimer::timeout, m_reacquirePopup, &QWidget::close);

    m_eyeLock.setInterval(EyeLockMs);
    m_eyeLock.setSingleShot(true);
    connect(&m_eyeLock, &QTimer::timeout, this, [this] { m_eyeToggleAllowed = true; });

    resize(1424, 400);
    setAttribute(Qt::WA_TranslucentBackground);
    setupUi();

    // These connections need the button and pop-up that setupUi has just created.
    connect(m_definition, &QPushButton::clicked, this, &LivingRoomTitle::openDefinitionPopup);
    connect(m_definitionPopup, &ADefinitionPopWidget::sigDefinitionChanged, this,
            &LivingRoomTitle::onDefinitionChanged);
}

void LivingRoomTitle::setupUi()
{
    m_eye = titleButton("EyeProtectionMode", this);
    // Being checkable, this button has already flipped when clicked arrives, and the signal
    // carries the new state. The other buttons in the shared slot always send false.
    m_eye->setCheckable(true);
    m_eye->setMouseTracking(false);
    m_min = titleButton("livingRoomTitleMin", this);
    m_max = titleButton("livingRoomTitleMax", this);
    m_close = titleButton("livingRoomTitleClose", this);
    m_back = titleButton("livingRoomTitleBack", this);
    m_back->setStyleSheet(QStringLiteral(
        "QPushButton#livingRoomTitleBack{border-image:url(imageDir:/roomTitle/roomTitleBack.png);}"
        "QPushButton#livingRoomTitleBack:hover{border-image:url(imageDir:/roomTitle/roomTitleBack_hover.png);}"
        "QPushButton#livingRoomTitleBack:pressed{border-image:url(imageDir:/roomTitle/roomTitleBack_press.png);}"));
    m_back->hide();

    m_reacquire = new PopupBtn(this);
    m_reacquire->setFixedSize(24, 24);
    m_reacquire->setMouseTracking(true);
    m_reacquire->setFocusPolicy(Qt::NoFocus);
    m_reacquire->setPopupWidget(m_reacquirePopup);
    const QString reacquireHover = QStringLiteral(
        "PopupBtn{border-image:url(imageDir:/roomTitle/reacquireHover.png);}");
    m_reacquire->setBtnStyleSheet(QStringLiteral("PopupBtn{border-image:url(imageDir:/roomTitle/reacquire.png);}"),
                                  reacquireHover,
                                  QStringLiteral("PopupBtn{border-image:url(imageDir:/roomTitle/reacquirePress.png);}"),
                                  reacquireHover, QString());
    m_reacquire->hide();
    connect(m_reacquire, &PopupBtn::clicked, this, &LivingRoomTitle::slotReacquireInteractiveProblem);

    m_name = new QLabel(QStringLiteral("直播间名称"), this);
    m_name->setObjectName(QStringLiteral("livingRoomTitleName"));
    // Plain text shows a lesson name literally, even if it contains something that looks like
    // markup.
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMouseTracking(true);
    m_name->setFocusPolicy(Qt::NoFocus);

    m_gold = new AGoldWidget(this);

    m_definition = new ATextButton(this);
    m_definition->setText(QStringLiteral("高清"));
    m_definition->hide();
    m_definitionPopup = new ADefinitionPopWidget(this);
    m_definitionPopup->setWindowFlags(m_definitionPopup->windowFlags() | Qt::Popup | Qt::FramelessWindowHint
                                      | Qt::NoDropShadowWindowHint);
    m_definitionPopup->setAttribute(Qt::WA_TranslucentBackground);
    m_definitionPopup->setFixedWidth(116);
    m_definition->bindPopWidget(m_definitionPopup);

    m_eye->setStyleSheet(eyeStyle(false));
    auto *separator = new QLabel(this);
    separator->setFixedSize(2, 16);
    separator->setStyleSheet(QStringLiteral("border: 1px solid rgba(255, 255, 255, 0.2);"));
    m_max->setStyleSheet(maxStyle(false));

    for (QPushButton *button : {m_eye, m_min, m_max, m_close, m_back})
        connect(button, &QPushButton::clicked, this, &LivingRoomTitle::slotBtnClicked);

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(24, 20, 24, 20);
    controls->setSpacing(24);
    controls->addWidget(m_back);
    // The stretch keeps the back button at the left edge and pushes the rest to the right. Hidden
    // buttons take up no room in the row.
    controls->addStretch();
    controls->addWidget(m_definition);
    controls->addWidget(m_reacquire);
    controls->addWidget(m_gold);
    controls->addWidget(m_eye);
    controls->addWidget(separator);
    controls->addWidget(m_min);
    controls->addWidget(m_max);
    controls->addWidget(m_close);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The name and the row of buttons share one grid cell, so the name is centred on the whole bar
    // however many buttons are visible.
    grid->addWidget(m_name, 0, 0, Qt::AlignCenter);
    grid->addLayout(controls, 0, 0);
}

void LivingRoomTitle::setLessonName(const QString &name)
{
    m_name->setText(name);
}

// Resets only the button. setChecked does not emit clicked, so no toast appears, the lock does not
// start and the eye-protection object is not told.
void LivingRoomTitle::uncheckEyeProtection()
{
    if (!m_eye->isChecked())
        return;
    m_eye->setChecked(false);
    m_eye->setStyleSheet(eyeStyle(false));
}

void LivingRoomTitle::setDefinitionButtonVisible(bool visible)
{
    m_definition->setVisible(visible);
}

void LivingRoomTitle::setReacquireButtonVisible(bool visible)
{
    m_reacquire->setVisible(visible);
}

void LivingRoomTitle::setBackButtonVisible(bool visible)
{
    m_back->setVisible(visible);
}

// Sets the button text and the pop-up's choice together so that both show the high definition;
// speedVisible decides whether Definition_Fast is offered.
void LivingRoomTitle::resetDefinition(bool speedVisible)
{
    if (!m_definitionPopup)
        return;
    m_definitionPopup->setButtonVisible(Definition_Fast, speedVisible);
    m_definition->setText(QStringLiteral("高清"));
    m_definitionPopup->setCurrentDefinition(Definition_High);
}

int LivingRoomTitle::currentDefinition() const
{
    return m_definitionPopup->currentDefinition();
}

QPoint LivingRoomTitle::getGoldPosition() const
{
    return m_gold->goldIconPos();
}

void LivingRoomTitle::showTitle()
{
    move(0, 0);
}

// Hiding moves the bar above its parent's top edge: at a height of 400 it goes to y -400. Qt still
// counts it as visible, so isTitleHidden tests the position instead.
void LivingRoomTitle::hideTitle()
{
    move(0, -height());
}

bool LivingRoomTitle::isTitleHidden() const
{
    return y() < 0;
}

// Returns the grandparent, or null if either level is missing. Putting another widget between the
// bar and its window would change which widget is resized.
QWidget *LivingRoomTitle::hostWindow() const
{
    QWidget *parent = parentWidget();
    return parent ? parent->parentWidget() : nullptr;
}

void LivingRoomTitle::slotBtnClicked(bool checked)
{
    // A direct call has no sender; the name is then empty and no branch matches.
    const QString name = sender() ? sender()->objectName() : QString();
    if (name == QLatin1String("livingRoomTitleBack") || name == QLatin1String("livingRoomTitleClose")) {
        emit signalBack();
    } else if (name == QLatin1String("livingRoomTitleMin")) {
        if (QWidget *w = hostWindow())
            w->showMinimized();
    } else if (name == QLatin1String("livingRoomTitleMax")) {
        toggleMaximised();
    } else if (name == QLatin1String("EyeProtectionMode")) {
        toggleEyeProtection(checked);
    }
}

void LivingRoomTitle::toggleMaximised()
{
    emit signalMaximizeClicked();
    QWidget *w = hostWindow();
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!w || !screen)
        return;
    const QRect current = w->geometry();
    const QSize screenSize = screen->geometry().size();
    // Reaches one pixel past the screen on each side: 1920 by 1080 gives a rectangle at -1, -1 of
    // 1922 by 1082. The comparison below is exact, so any other geometry counts as not maximised.
    const QRect full(-1, -1, screenSize.width() + 2, screenSize.height() + 2);
    if (current == full) {
        // With nothing saved yet, the current geometry is used, so the window is not given a null
        // rectangle.
        if (m_savedGeometry.isNull())
            m_savedGeometry = current;
        w->setGeometry(m_savedGeometry);
        m_max->setStyleSheet(maxStyle(false));
    } else {
        m_savedGeometry = current;
        w->setGeometry(full);
        m_max->setStyleSheet(maxStyle(true));
    }
}

void LivingRoomTitle::toggleEyeProtection(bool checked)
{
    // The click has already flipped the button, so a refused click must be undone. If protection
    // is on, checked arrives as false and the button is set back to true. The toast text names
    // three seconds and has to stay in step with EyeLockMs.
    if (!m_eyeToggleAllowed) {
        m_eye->setChecked(!checked);
        m_eye->setStyleSheet(eyeStyle(!checked));
        emit signalShowToast(QStringLiteral("3秒内不可以频繁操作切换"));
        return;
    }
    m_eye->setStyleSheet(eyeStyle(checked));
    emit signalShowToast(checked ? QStringLiteral("护眼模式已开启") : QStringLiteral("护眼模式已关闭"));
    m_eyeToggleAllowed = false;
    // Without the property the pointer is null and the call is skipped. The method is looked up by
    // name at run time and queued, so a renamed method would not fail to compile.
    if (QObject *eye = qApp->property(kwo::appkey::EyeProtection).value<QObject *>())
        QMetaObject::invokeMethod(eye, "setEyeProtectionMode", Qt::QueuedConnection, Q_ARG(bool, checked));
    m_eyeLock.start();
}

void LivingRoomTitle::openDefinitionPopup()
{
    if (!m_definitionPopup || m_definitionPopup->isVisible())
        return;
    const QPoint global = m_definition->mapToGlobal(QPoint(0, 0));
    // Centres the pop-up under the button with a gap of 6. For a button at global x 1000 and 60
    // wide, the 116 wide pop-up starts at 1000 + 30 - 58 = 972.
    m_definitionPopup->move(global.x() + m_definition->width() / 2 - m_definitionPopup->width() / 2,
                            global.y() + m_definition->height() + 6);
    m_definitionPopup->show();
}

void LivingRoomTitle::onDefinitionChanged(Definition_Type type, const QString &text)
{
    m_definition->setText(text);
    emit sigVideoDefinitionChanged(type, text);
}

void LivingRoomTitle::slotReacquireInteractiveProblem()
{
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_142"), classroomDotValue());
    if (!m_reacquire || !m_reacquirePopup)
        return;
    // A button at 1200, 20 with height 24 puts the pop-up at 1161, 52 in the bar, which is then
    // mapped to the screen.
    m_reacquirePopup->move(mapToGlobal(QPoint(m_reacquire->x() - 39, m_reacquire->y() + m_reacquire->height() + 8)));
    m_reacquirePopup->show();
    // Starting a running timer restarts it, so another click gives the pop-up its full time again.
    m_popupTimer.start();
}

void LivingRoomTitle::onReacquireConfirmed()
{
    m_popupTimer.stop();
    // A network property that was never set reads as false, so the user gets the toast and no
    // request goes out.
    if (qApp->property(kwo::appkey::NetworkStatus).toBool())
        emit signalReacquireInteractiveProblem();
    else
        emit signalShowToast(QStringLiteral("网络未连接，请检查网络"));
}

void LivingRoomTitle::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // A plain QWidget subclass does not paint its style-sheet background by itself; this call lets
    // the style draw it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
