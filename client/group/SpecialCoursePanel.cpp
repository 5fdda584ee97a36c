/*
 * Lays out a video page and a discussion page behind two tabs and fills the tiles from live
 * VideoUser objects or from a JSON student list. Teammates from either source pass through
 * showAvatar(), which uses a picture file on disk or starts a download; slotDownloadFinished()
 * later hands the file to the matching tiles. A request to speak travels from the camera tile
 * through requestAudio() to the HTTP operator, and its outcome is just logged here. The network
 * objects are shared, so each of the slots first checks whether a result concerns this panel.
 */
#include "group/SpecialCoursePanel.h"

#include "chat/AChatListWidget.h"
#include "chat/AChatOperateWidget.h"
#include "lesson/ClassroomValues.h"
#include "common/AppPropertyKeys.h"
#include "common/FileNameSanitizer.h"
#include "services/KWOSchoolApi.h"
#include "services/KWOSchoolApiHeader.h"
#include "group/MemberPicture.h"
#include "common/LogMask.h"
#include "group/SpecialCourseCameraTile.h"
#include "group/SpecialCourseTeammateTile.h"
#include "lesson/VideoUser.h"

#include <kwonetwork/IKWOHttpOperator.h>
#include <kwonetwork/IKWONetworkCenter.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QButtonGroup>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// kVideoPageChrome repeats this 69 as a literal, along with the margins and spacings set in
// buildVideoPage(). A change to one needs the same change in the other, or the teammate tiles get
// the wrong height.
constexpr int kTabHeight = 69;
constexpr int kNoticeHeight = 48;
// Tab bar, the video page's two margins, the spacing under the camera tile
// and the one between the two rows of teammates.
constexpr int kVideoPageChrome = 69 + 2 * 20 + 10 + 10;

const QString kRequestAudioPath = QLatin1String(KWOSchoolApi::path(KWOSchoolApi::RequestAudio));
const QString kApprovalAudioPath = KWOSchoolApi::replyPath(KWOSchoolApi::ApprovalAudio);

// Masks the object before turning it into one line of text, so request and reply bodies should go
// to the log through here.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(kwo::LogMask::mask(object)).toJson(QJsonDocument::Compact));
}

QPushButton *makeTab(const QString &text, const QString &style, QWidget *parent)
{
    auto *tab = new QPushButton(text, parent);
    tab->setCheckable(true);
    tab->setFixedHeight(kTabHeight);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setStyleSheet(style);
    return tab;
}

} // namespace

SpecialCoursePanel::SpecialCoursePanel(const SpecialCourseSkin &skin, QWidget *parent)
    : QWidget(parent)
{
    // The centre is asked without a parent: the panel must not become the
    // owner of the program-wide centre.
    m_networkCenter = KWONetworkCenter::getInstance();
    m_httpOperator = m_networkCenter->getIKWOHttpOperator();
    m_resOperator = m_networkCenter->getIKWOResOperator();
    // The operators are reached as plain QObject pointers, so these connections are made by name.
    // They are matched at run time: renaming a slot or changing its parameters still compiles, but
    // the connection then fails with just a warning.
    connect(m_resOperator->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)), this,
            SLOT(slotDownloadFinished(bool, QJsonObject)));
    QObject *http = m_httpOperator->getObject();
    connect(http, SIGNAL(sglHttpRequestFinish(QString, QJsonObject, QString)), this,
            SLOT(slotRequestReturn(QString, QJsonObject, QString)));
    connect(http, SIGNAL(sglHttpRequestError(QString, int, QString)), this,
            SLOT(slotHttpRequestError(QString, int, QString)));
    connect(http, SIGNAL(sglhttptimeout(QString)), this, SLOT(slotHttpTimeOut(QString)));

    if (!skin.panelObjectName.isEmpty())
        setObjectName(skin.panelObjectName);
    setStyleSheet(skin.panelStyle);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTabBar(skin));

    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("background"));
    holder->setStyleSheet(skin.pageHolderStyle);
    m_pages = new QStackedLayout(holder);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setSpacing(0);
    // The order fixes the page numbers: video is 0 and discussion 1, the same as the button ids in
    // buildTabBar().
    m_pages->addWidget(buildVideoPage(skin));
    m_pages->addWidget(buildDiscussionPage(skin));
    m_pages->setCurrentIndex(0);
    column->addWidget(holder);
}

SpecialCoursePanel::~SpecialCoursePanel() = default;

QWidget *SpecialCoursePanel::buildTabBar(const SpecialCourseSkin &skin)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_videoTab = makeTab(QStringLiteral("视频交流"), skin.videoTabStyle, bar);
    m_chatTab = makeTab(QStringLiteral("讨论区"), skin.chatTabStyle, bar);
    m_tabGroup = new QButtonGroup(this);
    // Exclusive, so pressing the active tab again leaves it checked and one tab stays selected.
    m_tabGroup->setExclusive(true);
    m_tabGroup->addButton(m_videoTab, 0);
    m_tabGroup->addButton(m_chatTab, 1);
    // Emits toggled but not clicked, so the page handlers do not run here, where m_pages has not
    // been created yet.
    m_videoTab->setChecked(true);
    row->addWidget(m_videoTab);
    row->addWidget(m_chatTab);
    connect(m_videoTab, &QPushButton::clicked, this, &SpecialCoursePanel::videoBtnClicked);
    connect(m_chatTab, &QPushButton::clicked, this, &SpecialCoursePanel::chatBtnClicked);
    return bar;
}

QWidget *SpecialCoursePanel::buildVideoPage(const SpecialCourseSkin &skin)
{
    m_videoPage = new QWidget;
    m_videoPage->setObjectName(QStringLiteral("specialCours"));
    m_videoPage->setMouseTracking(true);
    m_videoPage->setAttribute(Qt::WA_StyledBackground, true);
    m_videoPage->setStyleSheet(skin.videoPageStyle);
    auto *column = new QVBoxLayout(m_videoPage);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    // The skin creates the concrete tile, while the panel works with the base class and its
    // signals.
    m_cameraTile = skin.makeCameraTile(m_videoPage);
    connect(m_cameraTile, &SpecialCourseCameraTile::signalShowToast, this, &SpecialCoursePanel::signalShowToast);
    connect(m_cameraTile, &SpecialCourseCameraTile::signalMicrophoneOpened, this, &SpecialCoursePanel::requestAudio);
    column->addWidget(m_cameraTile, 0);
    column->addStretch();
    m_teammateGrid = new QGridLayout;
    m_teammateGrid->setContentsMargins(0, 0, 0, 0);
    m_teammateGrid->setSpacing(10);
    // Fills the grid row by row, two to a row: index 3 lands in row 1, column 1. resizeEvent()
    // divides the free height by two and so relies on there being two rows.
    for (int i = 0; i < TeammateTiles; ++i) {
        SpecialCourseTeammateTile *tile = skin.makeTeammateTile(m_videoPage);
        m_teammateGrid->addWidget(tile, i / 2, i % 2);
        m_teammateTiles.append(tile);
    }
    column->addLayout(m_teammateGrid);
    return m_videoPage;
}

// Builds the chat list with the input bar and the replay notice below it. The notice starts
// hidden, and setSpecialCourseStudentList() swaps the two, so one of them is visible at a time.
QWidget *SpecialCoursePanel::buildDiscussionPage(const SpecialCourseSkin &skin)
{
    auto *page = new QWidget;
    page->setStyleSheet(QStringLiteral("QWidget{background-color:transparent;}"));
    page->setMouseTracking(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_chatBackground = new QWidget(page);
    m_chatBackground->setObjectName(QStringLiteral("chatBG"));
    m_chatBackground->setAttribute(Qt::WA_StyledBackground, true);
    m_chatBackground->setStyleSheet(skin.chatBackgroundStyle);
    auto *chatColumn = new QVBoxLayout(m_chatBackground);
    chatColumn->setContentsMargins(16, 16, 16, 16);
    chatColumn->setSpacing(0);
    m_chatList = new AChatListWidget(m_chatBackground);
    m_chatList->setListType(1);
    m_chatList->setMouseTracking(true);
    chatColumn->addWidget(m_chatList);
    column->addWidget(m_chatBackground);

    m_replayNotice = new QLabel(QStringLiteral("回放期间不能发言"), page);
    m_replayNotice->setTextFormat(Qt::PlainText);
    m_replayNotice->setFixedHeight(kNoticeHeight);
    m_replayNotice->setAlignment(Qt::AlignCenter);
    m_replayNotice->setStyleSheet(skin.replayNoticeStyle);
    m_replayNotice->hide();
    m_chatInput = new AChatOperateWidget(skin.inputBarTheme, page);
    // The skin decides just the order of the two in the column; which one is visible does not
    // depend on it.
    if (skin.noticeAboveInputBar) {
        column->addWidget(m_replayNotice);
        column->addWidget(m_chatInput);
    } else {
        column->addWidget(m_chatInput);
        column->addWidget(m_replayNotice);
    }
    return page;
}

int SpecialCoursePanel::currentPage() const
{
    return m_pages->currentIndex();
}

void SpecialCoursePanel::videoBtnClicked()
{
    if (m_pages)
        m_pages->setCurrentIndex(0);
}

void SpecialCoursePanel::chatBtnClicked()
{
    if (m_pages)
        m_pages->setCurrentIndex(1);
}

// The file location depends on the student id alone, so showAvatar() and slotDownloadFinished()
// arrive at the same path independently.
QString SpecialCoursePanel::avatarPath(const QString &studentId)
{
    return kwogroup::MemberPicture::path(kwogroup::MemberPicture::memberKey(studentId));
}

// The tile must already have its user or list entry, because the path is built from
// tile->studentId(). A file on disk is used at once; otherwise the url is fetched and the tile
// gets its picture from slotDownloadFinished().
void SpecialCoursePanel::showAvatar(SpecialCourseTeammateTile *tile, const QString &url)
{
    const QString path = avatarPath(tile->studentId());
    if (path.isEmpty()) {
        // Without the resource folder the picture would go to the root folder.
        qDebug() << "SpecialCoursePanel::showAvatar no resDir, picture not fetched";
        return;
    }
    if (QFile::exists(path)) {
        tile->setAvatarFile(path);
        return;
    }
    // A path stays in m_downloads while its download runs, so asking again for the same student
    // does not start a second one to the same file.
    if (url.isEmpty() || m_downloads.contains(path))
        return;
    m_downloads.insert(path);
    // Besides url and dest, the object carries the marker and the student id by which
    // slotDownloadFinished() recognises the result and finds its tile.
    m_resOperator->startDownload(
        QJsonObject{{"url", url}, {"dest", path}, {"specialCourse", true}, {"qvzStudentId", tile->studentId()}});
}

// Null releases the camera tile and the teammate tiles, a local user goes to the camera tile, and
// another user takes the first teammate tile without one. When none is free, the user is logged
// and not shown.
void SpecialCoursePanel::setTeammateUser(VideoUser *user)
{
    if (!user) {
        m_cameraTile->setVideoUser(nullptr);
        for (SpecialCourseTeammateTile *tile : qAsConst(m_teammateTiles))
            if (tile->videoUser())
                tile->setVideoUser(nullptr);
        return;
    }
    if (user->isLocal()) {
        m_cameraTile->setVideoUser(user);
        return;
    }
    const QJsonObject info = user->getInfo();
    const QString url = info.value(QStringLiteral("path")).toString();
    const QString name = info.value(QStringLiteral("studentName")).toString();
    for (SpecialCourseTeammateTile *tile : qAsConst(m_teammateTiles)) {
        if (tile->videoUser())
            continue;
        tile->setObjectName(name);
        // Has to come before showAvatar(), which asks the tile for its student id.
        tile->setVideoUser(user);
        showAvatar(tile, url);
        return;
    }
    qDebug() << "SpecialCoursePanel::setTeammateUser no free tile for" << user->getId();
}

// Switches to the replay look and shows the listed students without live users. Earlier list
// entries are cleared first, so a new list replaces the old one; an empty list still hides the
// input bar and shows the notice.
void SpecialCoursePanel::setSpecialCourseStudentList(const QJsonArray &list)
{
    if (!m_cameraTile)
        return;
    m_cameraTile->setVideoPage(0);
    m_chatInput->hide();
    m_replayNotice->show();
    for (SpecialCourseTeammateTile *tile : qAsConst(m_teammateTiles))
        tile->clearListEntry();
    const QString ownId = classroom::prop(kwo::appkey::QvzStudentId);
    // Counts down as tiles are filled, so a long list ends the loop early. The student's own entry
    // is skipped before that and uses up no tile.
    int freeTiles = m_teammateTiles.size();
    for (const QJsonValue &value : list) {
        if (freeTiles == 0)
            break; // the rest would find no tile
        const QJsonObject entry = value.toObject();
        // Ids may come as text or as numbers.
        if (classroom::asText(entry.value(QStringLiteral("qvzStudentId"))) == ownId)
            continue;
        const QString url = entry.value(QStringLiteral("path")).toString();
        const QString name = entry.value(QStringLiteral("studentName")).toString();
        for (SpecialCourseTeammateTile *tile : qAsConst(m_teammateTiles)) {
            if (tile->hasListEntry())
                continue;
            tile->setObjectName(name);
            // The search for a free tile relies on hasListEntry() being true after this call;
            // otherwise the next student would land on the same tile.
            tile->setStudentInfo(entry);
            showAvatar(tile, url);
            --freeTiles;
            break;
        }
    }
}

// Runs when the camera tile reports a microphone click without permission to speak. The toast
// follows directly after the post and does not wait for a reply.
void SpecialCoursePanel::requestAudio()
{
    const QJsonObject header = KWOSchoolApiHeader::make();
    const QJsonObject body{{"roomId", classroom::prop(kwo::appkey::RoomId)},
                           {"qvzStudentId", classroom::prop(kwo::appkey::QvzStudentId)},
                           {"studentName", classroom::prop(kwo::appkey::StudentShowName)},
                           {"assistantId", classroom::prop(kwo::appkey::TutorId)}};
    // The class name comes from the meta object, so the log shows which derived panel sent the
    // request.
    qDebug().noquote() << QStringLiteral("%1::requestAudio").arg(QLatin1String(metaObject()->className()));
    qDebug().noquote() << kRequestAudioPath + QStringLiteral("  params===") << compact(body);
    m_lastRequestId = m_httpOperator->post(header, body, kRequestAudioPath, QString());
    // The teacher's answer comes later as a classroom message.
    emit signalShowToast(QStringLiteral("已申请发言，请等待老师同意哦~"));
}

void SpecialCoursePanel::slotRequestReturn(QString api, QJsonObject jsonObj, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    // The request to speak needs no answer; the approval that the lesson
    // controller asks for is its own business (the camera tile follows the
    // member's audio state it announces).
    if (api.contains(kApprovalAudioPath))
        qDebug().noquote() << kApprovalAudioPath + QStringLiteral(" return") << compact(jsonObj);
}

void SpecialCoursePanel::slotHttpTimeOut(QString urlPath)
{
    if (urlPath.contains(kRequestAudioPath))
        qDebug().noquote() << kRequestAudioPath + QStringLiteral(" timeout");
}

void SpecialCoursePanel::slotHttpRequestError(QString urlPath, int errCode, QString requestUrl)
{
    Q_UNUSED(requestUrl)
    if (urlPath.contains(kRequestAudioPath))
        qDebug().noquote() << kRequestAudioPath + QStringLiteral(" errCode = %1").arg(errCode);
}

// Handles downloads that showAvatar() started. The signal also reports other downloads of the
// shared operator, which lack the specialCourse marker and are ignored.
void SpecialCoursePanel::slotDownloadFinished(bool bSucceed, QJsonObject info)
{
    if (!info.value(QStringLiteral("specialCourse")).toBool())
        return;
    const QString id = info.value(QStringLiteral("qvzStudentId")).toString();
    const QString path = avatarPath(id);
    // Only a picture that lies where the id says is looked at.
    if (path.isEmpty() || info.value(QStringLiteral("dest")).toString() != path)
        return;
    // Done for failures too, so that a later showAvatar() for the same student can try again.
    m_downloads.remove(path);
    if (!bSucceed)
        return;
    // Tiles may have been given to someone else while the download ran, so they are searched by
    // student id and no tile pointer is kept across the wait.
    for (SpecialCourseTeammateTile *tile : qAsConst(m_teammateTiles))
        if ((tile->videoUser() || tile->hasListEntry()) && tile->studentId() == id)
            tile->setAvatarFile(path);
}

// Gives the teammate rows the height left under the camera tile. For a panel of 400 by 800 the
// camera takes (400 - 40) * 0.75 = 270, the fixed parts 129, and each row gets (800 - 129 - 270) /
// 2 = 200.
void SpecialCoursePanel::resizeEvent(QResizeEvent *event)
{
    const QSize size = event->size();
    const int camera = int((size.width() - 40) * 0.75);
    // On a low panel the difference turns negative; qMax() makes the tiles 0 high, since a
    // negative size is not valid for a widget.
    const int teammate = qMax(0, (size.height() - kVideoPageChrome - camera) / 2);
    for (SpecialCourseTeammateTile *tile : qAsConst(m_teammateTiles))
        tile->setFixedHeight(teammate);
    QWidget::resizeEvent(event);
}

// A QWidget subclass does not paint its style sheet background by itself. Drawing PE_Widget
// through the style does it; without this the panelStyle background would not appear.
void SpecialCoursePanel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
