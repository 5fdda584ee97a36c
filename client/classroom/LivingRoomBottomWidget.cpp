/*
 * Runs the volume popup and, above all, the marking of a moment, a chain in which each step starts
 * the next: click, server time, picture file, upload, marker save. slotBtnClicked asks the SDK for
 * the time, slotReceiveSDKTime has the picture written and uploaded, slotUploadFinished posts the
 * marker, and slotAnswered or slotFailed closes the chain. Once the time has arrived, success and
 * failure alike end in markFinished, which resets the shared state. Two guards keep markings
 * apart: m_mayClick for five seconds after a click, m_uploading until the marking ends.
 */
#include "classroom/LivingRoomBottomWidget.h"

#include "chat/AChatOperateWidget.h"
#include "common/AppProperty.h"
#include "lesson/ClassroomDot.h"
#include "classroom/ClassroomResources.h"
#include "services/KWOSchoolApi.h"
#include "services/KWOSchoolApiHeader.h"
#include "classroom/LivingVolume.h"
#include "common/AppPropertyKeys.h"
#include "common/LogMask.h"

#include "widgets/AToolTipWithTriangle.h"
#include "widgets/ASlider.h"
#include <calyx/CSDKManager.h>
#include <trellis/PopupBtn.h>
#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/IKWONetworkCenter.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QPushButton>
#include <QSettings>
#include <QVariant>

const char *const LivingRoomBottomWidget::MarkerPath = KWOSchoolApi::path(KWOSchoolApi::MarkerSave);

namespace {

const QString kMarkFailed = QStringLiteral("标记失败");

CSDKManager *sdk()
{
    return CSDKManager::GetSDKManagerInst();
}

// Replies and results are logged with their secrets masked.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
}

// The server time becomes part of a file name: only a plain decimal number
// of a sensible length is taken.
bool isPlainTime(const QString &time)
{
    if (time.isEmpty() || time.size() > 20)
        return false;
    // Comparing with '0' and '9' admits ASCII digits only, where QChar::isDigit would also take
    // those of other scripts. "1700000000000" passes; a slash, a dot or a minus sign fails.
    for (const QChar c : time)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A prefix can stand for several directories, but a file to be written needs one real path, so the
// first is taken. The result is empty when the prefix was never registered, and callers must check
// for that.
QString firstSearchPath(const char *prefix)
{
    const QStringList paths = QDir::searchPaths(QLatin1String(prefix));
    return paths.isEmpty() ? QString() : paths.first();
}

} // namespace

LivingRoomBottomWidget::LivingRoomBottomWidget(QWidget *parent)
    : QWidget(parent)
{
    kwoclassroom::ensureClassroomPictures();
    setObjectName(QStringLiteral("LivingRoomBottomWidget"));
    resize(1220, 50);
    // The centre is program-wide: it must not become this bar's child.
    m_center = KWONetworkCenter::getInstance();
    m_resOperator = m_center->getIKWOResOperator();
    m_http.setOperator(m_center->getIKWOHttpOperator());
    // These links join the bar to its own m_http member, so they can stay for its whole life,
    // unlike those to the shared SDK and upload operator.
    connect(&m_http, &KWORequestsUnderWay::answered, this, &LivingRoomBottomWidget::slotAnswered);
    connect(&m_http, &KWORequestsUnderWay::failed, this, &LivingRoomBottomWidget::slotFailed);
    m_clickTimer.setSingleShot(true);
    m_clickTimer.setInterval(ClickLockMs);
    connect(&m_clickTimer, &QTimer::timeout, this, &LivingRoomBottomWidget::slotMrakClickTimerOut);
}

void LivingRoomBottomWidget::setupUi(bool isSit)
{
    m_volumeBtn = new PopupBtn(this);
    m_volumeBtn->setObjectName(QStringLiteral("bottomVolume"));
    m_volumeBtn->setFixedSize(40, 40);
    m_volumeBtn->setFocusPolicy(Qt::NoFocus);
    m_volume = new LivingVolume(this);
    m_volume->setWindowFlags(m_volume->windowFlags() | Qt::Popup);
    m_volumeBtn->setPopupWidget(m_volume);
    connect(m_volume, &LivingVolume::signalVolumeChanged, this, &LivingRoomBottomWidget::onVolumeChanged);
    const QString hover = QStringLiteral(
        "PopupBtn#bottomVolume{background:transparent;border-image:url(imageDir:/bottombar/bottomVolumeHover.png)}");
    m_volumeBtn->setBtnStyleSheet(
        QStringLiteral(
            "PopupBtn#bottomVolume{background:transparent;border-image:url(imageDir:/bottombar/bottomVolume.png)}"),
        hover,
        QStringLiteral(
            "PopupBtn#bottomVolume{background:transparent;border-image:url(imageDir:/bottombar/bottomVolumePress.png)}"),
        hover, QString());
    connect(m_volumeBtn, &PopupBtn::clicked, this, &LivingRoomBottomWidget::slotChangeVolume);

    m_markBtn = new QPushButton(this);
    m_markBtn->setObjectName(QStringLiteral("bottomMarkBtn"));
    m_markBtn->setFixedSize(40, 40);
    m_markBtn->setFocusPolicy(Qt::NoFocus);
    // The button's pictures come with the bar's own style file, so that the
    // bar shows them in whichever window holds it.
    QFile style(QStringLiteral("qssDir:/bottombar/livingRoomBottom.qss"));
    if (style.open(QIODevice::ReadOnly))
        m_markBtn->setStyleSheet(QString::fromUtf8(style.readAll()));
    connect(m_markBtn, &QPushButton::clicked, this, &LivingRoomBottomWidget::slotBtnClicked);

    // The white glyphs stand on a dark rounded backing of their own, so
    // that they read over a light room (before and after class, or without
    // a picture) as well as over video.
    auto *tools = new QWidget(this);
    m_tools = tools;
    tools->setObjectName(QStringLiteral("bottomBarTools"));
    tools->setAttribute(Qt::WA_StyledBackground);
    // The radius is half the backing's least height, 40 for a button plus two margins of 4, or 48,
    // which makes the ends round. Changing the button size or the margins calls for a new radius.
    tools->setStyleSheet(
        QStringLiteral("QWidget#bottomBarTools{background-color:rgba(0,0,0,140);border-radius:24px;}"));
    auto *toolsRow = new QHBoxLayout(tools);
    toolsRow->setContentsMargins(4, 4, 4, 4);
    toolsRow->setSpacing(16);
    // Inside this backing the buttons fade with it in setBarOpacity. The bar is still their
    // ancestor, which the mapTo call in showMarkTip needs.
    m_volumeBtn->setParent(tools);
    m_markBtn->setParent(tools);
    toolsRow->addWidget(m_volumeBtn);
    toolsRow->addWidget(m_markBtn);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 24, 0);
    row->setSpacing(0);
    row->addWidget(tools);
    row->addStretch();
    if (!isSit) {
        m_chatOperate = new AChatOperateWidget(0, this);
        m_chatOperate->setFixedWidth(337);
        row->addWidget(m_chatOperate);
    }

    // The tip is a child of the bar's parent, because as a child of the bar it would be clipped to
    // the bar's own area. The bar therefore needs its parent before setupUi runs.
    m_markTip = new AToolTipWithTriangle(parentWidget());
    m_markTip->move(0, 0);
    m_markTip->setText(QStringLiteral("点击标记、重点、难点、疑点，可在回放中查看"));
    m_markTip->hide();
}

double LivingRoomBottomWidget::barOpacity() const
{
    return m_opacity ? m_opacity->opacity() : 1.0;
}

// --- Volume -----------------------------------------------------------------

void LivingRoomBottomWidget::slotChangeVolume()
{
    if (!m_volume || !m_volumeBtn)
        return;
    m_volume->setVolume(sdk()->GetPlaybackDeviceVolume());
    const QPoint global = m_volumeBtn->mapToGlobal(QPoint(0, 0));
    // Shown before it is moved: a widget that was never shown may not have its final size yet, and
    // both width and height go into the position.
    m_volume->show();
    // Centres the popup 14 pixels above the button: for a button 40 wide at (500, 700) and a popup
    // of 60 x 150, x is 500 + (40 - 60) / 2 = 490 and y is 700 - 150 - 14 = 536.
    m_volume->move(global.x() + (m_volumeBtn->width() - m_volume->width()) / 2, global.y() - m_volume->height() - 14);
}

void LivingRoomBottomWidget::onVolumeChanged(int volume)
{
    qInfo() << "onVolumeChanged start";
    sdk()->SetPlaybackDeviceVolume(volume);
    qInfo() << "onVolumeChanged end";
}

// --- Marking ----------------------------------------------------------------

void LivingRoomBottomWidget::slotBtnClicked(bool)
{
    // The sender test comes first because checkMarkAllowed shows tips and emits a signal. A direct
    // call, without a button's signal behind it, does nothing.
    if (!qobject_cast<QPushButton *>(sender()) || !checkMarkAllowed())
        return;
    // The lock closes before the time is asked for, since m_uploading is set only when the time
    // arrives and could not stop a second click in between. The timer alone opens it again, even
    // if the marking fails sooner.
    m_mayClick = false;
    m_clickTimer.stop();
    m_clickTimer.start();
    // If no time came within the lock, the link of the earlier click still stands;
    // UniqueConnection keeps a further click from adding a second one and so starting two uploads.
    connect(sdk(), &CSDKManager::sigServerTime, this, &LivingRoomBottomWidget::slotReceiveSDKTime,
            Qt::UniqueConnection);
    sdk()->GetServerTime();
}

bool LivingRoomBottomWidget::checkMarkAllowed()
{
    const bool network = qApp->property(kwo::appkey::NetworkStatus).toBool();
    const bool teacherClassOn = qApp->property(kwo::appkey::TeacherClassOn).toBool();
    if (!teacherClassOn) {
        showMarkTip(QStringLiteral("主讲上课才可以标记"));
        return false;
    }
    // Emitted before the remaining checks, so clicks refused for the network, the lock or a
    // running upload are reported too, but not clicks made before the teacher's class is on.
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_113"), classroomDotValue());
    if (!network) {
        showMarkTip(kMarkFailed);
        return false;
    }
    if (!m_mayClick) {
        showMarkTip(QStringLiteral("5秒内不要频繁点击,请稍后再试"));
        return false;
    }
    // An upload can outlast the five-second lock. A second marking would overwrite m_imagePath and
    // m_markerTime, of which there is one each.
    if (m_uploading) {
        showMarkTip(QStringLiteral("标记上传中,请稍后再试"));
        return false;
    }
    return true;
}

void LivingRoomBottomWidget::slotMrakClickTimerOut()
{
    m_mayClick = true;
}

void LivingRoomBottomWidget::slotReceiveSDKTime(QString times)
{
    disconnect(sdk(), &CSDKManager::sigServerTime, this, &LivingRoomBottomWidget::slotReceiveSDKTime);
    const QString resDir = firstSearchPath("resDir");
    if (!isPlainTime(times) || resDir.isEmpty()) {
        markFinished(false, kMarkFailed);
        return;
    }
    m_uploading = true;
    m_markerTime = times;
    m_imagePath = resDir + QLatin1Char('/') + times + QStringLiteral("mark.png");
    // The receiver must write the file during this call, through a direct connection. The signal
    // brings back no result, so the file check below stands in for one; it also catches the case
    // that nobody is connected.
    emit signalSaveMarkImage(m_imagePath);
    if (!QFileInfo(m_imagePath).isFile()) {
        markFinished(false, kMarkFailed);
        return;
    }
    showMarkTip(QStringLiteral("已标记"));
    // The upload operator is reached through a plain QObject, hence the text-based connect, whose
    // signatures are checked only at run time. It is made before startUpload so that an early
    // answer is not missed.
    connect(m_resOperator->getObject(), SIGNAL(signalUploadFinished(bool, QJsonObject)), this,
            SLOT(slotUploadFinished(bool, QJsonObject)), Qt::UniqueConnection);
    m_resOperator->startUpload(QJsonObject{{"localPath", m_imagePath}});
}

void LivingRoomBottomWidget::slotUploadFinished(bool bSucceed, QJsonObject jsonInfo)
{
    qInfo() << "LivingRoomBottomWidget::slotUploadFinished" << compact(jsonInfo);
    // The operator may report other uploads as well, so only the one with this marking's path
    // counts, and the link stays until it comes. The empty test matters because a report without
    // localPath also reads as an empty string and would match a cleared m_imagePath.
    if (m_imagePath.isEmpty() || jsonInfo.value(QStringLiteral("localPath")).toString() != m_imagePath)
        return;
    disconnect(m_resOperator->getObject(), SIGNAL(signalUploadFinished(bool, QJsonObject)), this,
               SLOT(slotUploadFinished(bool, QJsonObject)));
    if (!bSucceed) {
        markFinished(false, kMarkFailed);
        return;
    }
    const QString url = jsonInfo.value(QStringLiteral("uploadResult"))
                            .toObject()
                            .value(QStringLiteral("body"))
                            .toObject()
                            .value(QStringLiteral("url"))
                            .toString();
    saveMarkHttp(url, m_markerTime);
}

void LivingRoomBottomWidget::saveMarkHttp(const QString &imageUrl, const QString &markerTimePoint)
{
    const QJsonObject header = KWOSchoolApiHeader::make();
    const QJsonObject body{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                           {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                           {"studentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)},
                           {"classId", kwo::AppProperty::text(kwo::appkey::ClassId)},
                           {"lessonId", kwo::AppProperty::text(kwo::appkey::LessonId)},
                           {"roomId", kwo::AppProperty::text(kwo::appkey::RoomId)},
                           {"parentRoomId", kwo::AppProperty::text(kwo::appkey::ParentRoomId)},
                           {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
                           {"courseType", kwo::AppProperty::text(kwo::appkey::CourseTypeFlag)},
                           {"subjectId", kwo::AppProperty::text(kwo::appkey::SubjectId)},
                           {"gradeId", kwo::AppProperty::text(kwo::appkey::GradeId)},
                           {"imageUrl", imageUrl},
                           {"markerTimePoint", markerTimePoint}};
    const QString path = QLatin1String(MarkerPath);
    qInfo() << "LivingRoomBottomWidget::saveMarkHttp" << path << "  params===" << compact(body);
    m_http.post(header, body, path, QString());
}

void LivingRoomBottomWidget::slotAnswered(int requestId, const QString &api, const QJsonObject &jsonObj)
{
    Q_UNUSED(requestId)
    qInfo() << "LivingRoomBottomWidget::slotAnswered" << api << "return" << compact(jsonObj);
    m_http.clear();
    // A missing or non-boolean "success" counts as failure. failCode is compared as text, so a
    // reply carrying it as a JSON number gets the general message rather than the one about the
    // mark limit.
    if (jsonObj.value(QStringLiteral("success")).toBool())
        markFinished(true, QStringLiteral("标记成功"));
    else if (jsonObj.value(QStringLiteral("failCode")).toString() == QLatin1String("720000"))
        markFinished(false, QStringLiteral("本讲标记数已达上限,标记失败"));
    else
        markFinished(false, kMarkFailed);
}

void LivingRoomBottomWidget::slotFailed(int requestId, const QString &api, KWORequestsUnderWay::Failure why, int status)
{
    Q_UNUSED(requestId)
    qInfo() << "LivingRoomBottomWidget::slotFailed" << api << why << status;
    m_http.clear();
    markFinished(false, kMarkFailed);
}

// Common end of a marking, also used when it fails before m_uploading was set. Only a failure
// shows its text; on success the student has already seen the tip from slotReceiveSDKTime and the
// text goes to the log alone. Clearing m_imagePath makes slotUploadFinished ignore later reports.
void LivingRoomBottomWidget::markFinished(bool success, const QString &text)
{
    qInfo() << "LivingRoomBottomWidget::markFinished"
            << "success ===" << success << "text ==" << text;
    if (!success)
        showMarkTip(text);
    m_uploading = false;
    m_imagePath.clear();
    m_markerTime.clear();
}

// --- Tip --------------------------------------------------------------------

void LivingRoomBottomWidget::showMarkTip(const QString &text)
{
    if (!m_markTip || !m_markBtn)
        return;
    m_markTip->showToolTip(text);
    // Adding pos() turns bar coordinates into those of the parent, where the tip lives. With the
    // button's top centre at (100, 5) in a bar at (0, 650) the target is (100, 655); an arrow tip
    // at (90, 40) then puts the tip at (10, 615). This holds only while the bar keeps the parent
    // it had in setupUi.
    const QPoint target = m_markBtn->mapTo(this, QPoint(m_markBtn->width() / 2, 0)) + pos();
    m_markTip->move(target - m_markTip->arrowTip());
}

QString LivingRoomBottomWidget::settingsPath()
{
    const QString dir = firstSearchPath("configDir");
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/kwoStudentConfig.ini");
}

// Not a pure query: when the key is absent it writes false. Despite its name, firstShow turns true
// once the tip has been shown. Without a config directory the answer is false each time, and
// m_tipHandled alone limits the tip to once per bar.
bool LivingRoomBottomWidget::hasShownMarkTip()
{
    const QString path = settingsPath();
    if (path.isEmpty())
        return false;
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.beginGroup(QStringLiteral("MarkToast"));
    if (settings.contains(QStringLiteral("firstShow")))
        return settings.value(QStringLiteral("firstShow")).toBool();
    settings.setValue(QStringLiteral("firstShow"), false);
    return false;
}

void LivingRoomBottomWidget::setMarkEnabled(bool enabled)
{
    const bool markShown = kwo::AppProperty::text(kwo::appkey::CourseTypeFlag) == QLatin1String("1");
    if (m_markBtn)
        m_markBtn->setVisible(markShown);
    if (!enabled) {
        // Fading does not disable the buttons: clicks still arrive, and checkMarkAllowed decides
        // about them.
        setBarOpacity(0.2);
        if (m_markTip)
            m_markTip->hide();
        return;
    }
    setBarOpacity(1.0);
    // The tip points at the mark button: none where the course hides it.
    if (!markShown || !qApp->property(kwo::appkey::TeacherClassOn).toBool() || m_tipHandled)
        return;
    if (!hasShownMarkTip()) {
        const QString path = settingsPath();
        if (!path.isEmpty()) {
            QSettings settings(path, QSettings::IniFormat);
            settings.setIniCodec("UTF-8");
            settings.setValue(QStringLiteral("MarkToast/firstShow"), true);
        }
        showMarkTip(QStringLiteral("点击标记重点、难点、疑点,可在回放中查看"));
    }
    // Set only after the checks above have passed, so enabling the bar before the teacher's class
    // is on leaves the tip for a later call.
    m_tipHandled = true;
}

void LivingRoomBottomWidget::setBarOpacity(double opacity)
{
    // Only the tools fade: the chat input beside them stays as it is.
    QWidget *faded = m_tools ? m_tools : this;
    auto *effect = new QGraphicsOpacityEffect(faded);
    effect->setOpacity(opacity);
    faded->setGraphicsEffect(effect); // deletes the previous effect
    // Must follow at once, since the effect m_opacity pointed to until now has just been deleted
    // and barOpacity reads through it.
    m_opacity = effect;
}
