/*
 * Runs a panel with two tabbed lists and a set of status pages that stand in for an empty or
 * failed list. m_pages holds the status pages at index 0 and the tabs at index 1. updateMarkInfo()
 * shows a mark's picture from disk if it is usable, else starts a download and keeps its task in
 * m_downloads; slotDownloadFinished() finds the task there, checks the file and gives it to the
 * card of that name. Cards take m_wide when they are made, so setWideLayout() belongs before the
 * lists are filled.
 */
#include "replay/AInteractiveMarkupWidget.h"

#include "services/PictureFile.h"

#include "replay/AInteractiveMarkupItem.h"
#include "common/AppProperty.h"
#include "replay/ReplayPictures.h"

#include "widgets/AListWidget.h"
#include "widgets/ATabWidget.h"
#include <trellis/AUIHelper.h>
#include "common/AppPropertyKeys.h"
#include <common/FileNameSanitizer.h>

#include <kwonetwork/IKWONetworkCenter.h>
#include <kwonetwork/IKWOResOperator.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char *const kStatusLabelStyle =
    "QLabel{background:transparent;font-style:normal;font-weight:normal;font-size:24px;color:#EEEEEE;}";
const QString kMarkIconDefault = QStringLiteral("imageDir:/interactiveMarkup/markDefaultIcon.png");
const QString kMarkIconSelected = QStringLiteral("imageDir:/interactiveMarkup/markIcon.png");
const QString kInteractIconDefault = QStringLiteral("imageDir:/interactiveMarkup/interactionDefaultIcon.png");
const QString kInteractIconSelected = QStringLiteral("imageDir:/interactiveMarkup/interactionIcon.png");

QString iconStyle(const QString &path)
{
    return QStringLiteral("QWidget{border-image:url(%1)}").arg(path);
}

QLabel *statusLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFixedSize(96, 28);
    label->setStyleSheet(QString::fromLatin1(kStatusLabelStyle));
    return label;
}

// Only the ASCII digits pass, so a sign, a point, a blank or a path separator is refused. Empty
// text needs its own test, since the loop would let it through.
bool allDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Only pictures from the web are fetched; a local or odd address is not.
bool isWebUrl(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

AInteractiveMarkupWidget::AInteractiveMarkupWidget(QWidget *parent)
    : QWidget(parent)
{
    kworeplay::ensureReplayPictures();
    setMouseTracking(true);
    initUi();
    // The centre is asked without a parent: the panel must not become the
    // owner of the program-wide centre.
    m_networkCenter = KWONetworkCenter::getInstance();
    m_resOperator = m_networkCenter->getIKWOResOperator();
    // Connections by SIGNAL and SLOT text are matched at run time: a signature that differs, even
    // in the odd spelling of "Pasued", still compiles but leaves the slot uncalled, with only a
    // warning in the log.
    connect(m_resOperator->getObject(), SIGNAL(signalDownloadFinished(bool, QJsonObject)), this,
            SLOT(slotDownloadFinished(bool, QJsonObject)));
    connect(m_resOperator->getObject(), SIGNAL(signalDownloadPasued(QJsonObject)), this,
            SLOT(slotDownloadPasued(QJsonObject)));
}

AInteractiveMarkupWidget::~AInteractiveMarkupWidget()
{
    // The downloads run in the operator of the shared centre, not in this panel, so the panel has
    // to call off its own before it goes.
    stopDownloads();
}

void AInteractiveMarkupWidget::stopDownloads()
{
    // The list is copied and emptied first. If a receiver or the operator calls back into
    // slotDownloadFinished() during the loop, the task is no longer found there and the call
    // returns, and the loop does not walk a list that is being changed.
    const QList<QJsonObject> tasks = m_downloads;
    m_downloads.clear();
    for (const QJsonObject &task : tasks) {
        emit signalDownloadPause(task);
        m_resOperator->stopDownload(task);
    }
}

void AInteractiveMarkupWidget::initUi()
{
    resize(1424, 800);
    setObjectName(QStringLiteral("interactiveMarkup"));
    setStyleSheet(QStringLiteral(
        "AInteractiveMarkupWidget#interactiveMarkup{background:qlineargradient(spread:pad,x1:0,y1:0,x2:1,y2:0,"
        "stop:0 rgba(0, 0, 0, 0.1),stop:1 rgba(0, 0, 0, 0.9));border-radius:8px;}"));

    // The children of this stack are created before the tab widget is filled, and setWideLayout()
    // at the end of this method needs both m_pages and m_tabWidget.
    m_pages = new QStackedWidget(this);

    m_statusHolder = new QWidget(m_pages);
    m_statusHolder->setFixedWidth(225);
    m_statusLayout = new QStackedLayout(m_statusHolder);
    m_statusLayout->setContentsMargins(0, 0, 0, 0);

    auto *noMarks = new QWidget(m_statusHolder);
    auto *noMarksColumn = new QVBoxLayout(noMarks);
    noMarksColumn->setContentsMargins(0, 0, 2, 0);
    noMarksColumn->setSpacing(21);
    noMarksColumn->addStretch();
    noMarksColumn->addWidget(statusLabel(QStringLiteral("暂无标记"), noMarks), 0, Qt::AlignHCenter);
    auto *markTip = new QLabel(noMarks);
    markTip->setFixedSize(223, 52);
    markTip->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;border-image:url(imageDir:/interactiveMarkup/markTip.png);}"));
    noMarksColumn->addWidget(markTip, 0, Qt::AlignHCenter);
    noMarksColumn->addStretch();

    auto *loadFailed = new QWidget(m_statusHolder);
    auto *loadFailedColumn = new QVBoxLayout(loadFailed);
    loadFailedColumn->addStretch();
    m_reloadButton = new QPushButton(loadFailed);
    m_reloadButton->setFixedSize(216, 28);
    m_reloadButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(imageDir:/interactiveMarkup/loadFail.png);}"));
    m_reloadButton->setCursor(Qt::PointingHandCursor);
    loadFailedColumn->addWidget(m_reloadButton, 0, Qt::AlignRight | Qt::AlignVCenter);
    loadFailedColumn->addStretch();
    connect(m_reloadButton, &QPushButton::clicked, this, &AInteractiveMarkupWidget::signalReload);

    auto *noInteractions = new QWidget(m_statusHolder);
    auto *noInteractionsColumn = new QVBoxLayout(noInteractions);
    noInteractionsColumn->setContentsMargins(63, 0, 66, 0);
    noInteractionsColumn->addStretch();
    noInteractionsColumn->addWidget(statusLabel(QStringLiteral("暂无互动"), noInteractions));
    noInteractionsColumn->addStretch();

    // The order of these three calls must match the values of StatusPage, which are used directly
    // as indexes of this layout.
    m_statusLayout->addWidget(noMarks);
    m_statusLayout->addWidget(loadFailed);
    m_statusLayout->addWidget(noInteractions);
    m_statusLayout->setCurrentIndex(NoInteractionsPage);

    m_tabWidget = new ATabWidget(m_pages);
    m_tabWidget->setContentsMargins(0, 20, 0, 0);
    m_tabWidget->setTabBarMargins(QMargins(0, 20, 0, 0));
    m_tabWidget->setTabPosition(ATabWidget::West);
    m_tabWidget->setSpacing(20);
    m_tabWidget->setTabSpacing(16);
    m_markList = new AListWidget(m_tabWidget);
    m_interactList = new AListWidget(m_tabWidget);
    for (AListWidget *list : {m_markList, m_interactList})
        list->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    m_markTab = createTabItem(QStringLiteral("标记"), kMarkIconDefault, &m_markIcon);
    m_interactTab = createTabItem(QStringLiteral("互动题"), kInteractIconDefault, &m_interactIcon);
    // Marks are tab 0 and interactions tab 1; showMarkupPage() and slotLabelChangedIndex() rely on
    // these numbers.
    m_tabWidget->addTab(m_markList, m_markTab);
    m_tabWidget->addTab(m_interactList, m_interactTab);
    // Connected after both tabs are in, so a change of tab reported while they are added cannot
    // run the slot in the middle of the set-up.
    connect(m_tabWidget, &ATabWidget::currentChanged, this, &AInteractiveMarkupWidget::slotLabelChangedIndex);

    // Index 0 is the status holder and index 1 the tabs, as showMarkupPage() and showStatus()
    // expect.
    m_pages->addWidget(m_statusHolder);
    m_pages->addWidget(m_tabWidget);
    m_pages->setCurrentIndex(0);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    row->addStretch();
    row->addWidget(m_pages);
    setWideLayout(m_wide);
}

QWidget *AInteractiveMarkupWidget::createTabItem(const QString &caption, const QString &iconPath, QWidget **icon)
{
    // Created without a parent: the caller has to hand it on, as initUi() does with addTab(). The
    // icon is also returned through the pointer, because selectMarkTab() and selectInteractTab()
    // restyle it later.
    auto *item = new QWidget;
    item->setFixedSize(40, 63);
    item->setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    *icon = new QWidget(item);
    (*icon)->setFixedSize(40, 40);
    (*icon)->setStyleSheet(iconStyle(iconPath));
    (*icon)->setCursor(Qt::PointingHandCursor);
    auto *label = new QLabel(caption, item);
    label->setFixedHeight(17);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("QLabel{font-style:normal;font-weight:normal;font-size:13px;color:#FFFFFF;}"));
    column->addWidget(*icon);
    column->addWidget(label);
    return item;
}

void AInteractiveMarkupWidget::setWideLayout(bool wide)
{
    m_wide = wide;
    // 313 and 246 are each 50 more than the card widths, 263 and 196, set in
    // AInteractiveMarkupItem. A change of the card width has to be carried over here. With a
    // spacing of 20 the stack is 333 or 266 wide.
    m_pages->setFixedWidth(m_tabWidget->spacing() + (wide ? 313 : 246));
}

void AInteractiveMarkupWidget::setMarkTabVisible(bool visible)
{
    // Hides the widget that the tab item was placed in, not merely the item. Without a parent the
    // call does nothing.
    if (QWidget *button = m_markTab->parentWidget())
        button->setVisible(visible);
}

void AInteractiveMarkupWidget::showStatus(int page)
{
    // The page is chosen before the stack is turned to it, so the former status page does not come
    // up in between.
    m_statusLayout->setCurrentIndex(page);
    m_pages->setCurrentIndex(0);
}

void AInteractiveMarkupWidget::selectMarkTab()
{
    // Only the icons change here, not the current tab. Both are set each time, so that just one of
    // them looks selected.
    m_markIcon->setStyleSheet(iconStyle(kMarkIconSelected));
    m_interactIcon->setStyleSheet(iconStyle(kInteractIconDefault));
}

void AInteractiveMarkupWidget::selectInteractTab()
{
    m_markIcon->setStyleSheet(iconStyle(kMarkIconDefault));
    m_interactIcon->setStyleSheet(iconStyle(kInteractIconSelected));
}

void AInteractiveMarkupWidget::showNoMarks()
{
    m_pages->setCurrentIndex(0);
    // A failed list keeps its reload button.
    if (m_statusLayout->currentIndex() != LoadFailedPage)
        m_statusLayout->setCurrentIndex(NoMarksPage);
}

void AInteractiveMarkupWidget::showNoInteractions()
{
    // Unlike showNoMarks(), this also replaces the load-failed page.
    showStatus(NoInteractionsPage);
}

void AInteractiveMarkupWidget::showMarkupPage(int index, bool marks)
{
    if (!m_pages || (index != 0 && index != 1))
        return;
    m_pages->setCurrentIndex(index);
    // Index 0 brings up whichever status page was chosen last; marks plays no part in it.
    if (index == 0)
        return;
    if (marks) {
        // With an empty list, showNoMarks() turns the stack back to index 0 and so undoes the
        // switch made above. The same holds for the interactions below.
        if (m_markList->count() > 0) {
            selectMarkTab();
            // If this changes the tab, slotLabelChangedIndex() runs as well and selects the same
            // icon again, which does no harm.
            m_tabWidget->setCurrentIndex(0);
        } else {
            showNoMarks();
        }
    } else if (m_interactList->count() > 0) {
        selectInteractTab();
        m_tabWidget->setCurrentIndex(1);
    } else {
        showNoInteractions();
    }
}

void AInteractiveMarkupWidget::slotLabelChangedIndex(int index)
{
    // Any index other than 0 is handled as the interaction tab.
    if (index == 0) {
        if (m_markList->count() > 0)
            selectMarkTab();
        else
            showNoMarks();
    } else if (m_interactList->count() > 0) {
        selectInteractTab();
    } else {
        showNoInteractions();
    }
    emit signalShowVideoScrollBar(false);
}

AInteractiveMarkupItem *AInteractiveMarkupWidget::addItem(AListWidget *list, const QJsonObject &data)
{
    auto *item = new AInteractiveMarkupItem(list);
    // Qt calls slots in the order of their connection, so the panel is closed before the seek
    // position goes out. close() takes no argument and simply drops the seconds.
    connect(item, &AInteractiveMarkupItem::clicked, this, &QWidget::close);
    connect(item, &AInteractiveMarkupItem::clicked, this, &AInteractiveMarkupWidget::signalSeekTime);
    item->setData(data);
    return item;
}

void AInteractiveMarkupWidget::setInteractList(const QJsonArray &breakpoints)
{
    // Emptied before the test below, so an empty reply also removes the entries of the one before.
    m_interactList->clear();
    if (breakpoints.isEmpty()) {
        showNoInteractions();
        return;
    }
    int num = 1;
    // Walks from the last breakpoint to the first while the numbers go up: of three entries, index
    // 2 becomes number 1 and index 0 number 3. Of 600 entries, those at 599 down to 100 are listed
    // and the first 100 are left out.
    for (int i = breakpoints.size() - 1; i >= 0 && num <= kMaxEntries; --i, ++num) {
        const QJsonObject point = breakpoints.at(i).toObject();
        const QJsonObject data{{"contentType", point.value(QStringLiteral("msgType")).toInt()},
                               {"time", point.value(QStringLiteral("showTime")).toVariant().toString()},
                               {"num", QString::number(num)},
                               {"livingRoomType", m_wide},
                               {"seekTime", point.value(QStringLiteral("seekTime")).toInt()}};
        m_interactList->addWidget(addItem(m_interactList, data));
    }
}

QString AInteractiveMarkupWidget::markPicturePath(const QString &relativeTimePoint)
{
    // The moment becomes part of a file name, so anything but plain digits is turned away before a
    // path is built.
    if (!allDigits(relativeTimePoint))
        return QString();
    // Gives the folders registered in Qt for the "pictureDir:" prefix; only the first is used, for
    // reading as well as for downloads.
    const QStringList folders = QDir::searchPaths(QStringLiteral("pictureDir"));
    if (folders.isEmpty() || folders.first().isEmpty())
        return QString();
    const QString name = kwo::FileNameSanitizer::component(
        kwo::AppProperty::text(kwo::appkey::CourseId) + kwo::AppProperty::text(kwo::appkey::LessonId)
        + kwo::AppProperty::text(kwo::appkey::QvzStudentId) + relativeTimePoint);
    return folders.first() + QLatin1Char('/') + name + QStringLiteral(".png");
}

bool AInteractiveMarkupWidget::isUsablePicture(const QString &path)
{
    return PictureFile::isUsable(path, kMaxPictureBytes, kMaxPictureSide);
}

void AInteractiveMarkupWidget::setPicture(AInteractiveMarkupItem *item, const QString &file) const
{
    // This replaces the item's whole style sheet, so the default picture set by initUi() goes.
    // Another setData() on the item would bring the default back.
    item->setStyleSheet(
        QStringLiteral("AInteractiveMarkupItem{background:transparent;border-image:url(%1);border-radius:%2px;}")
            .arg(file)
            .arg(m_wide ? 8 : 4));
}

void AInteractiveMarkupWidget::updateMarkInfo(const QJsonObject &reply)
{
    const bool success = reply.contains(QStringLiteral("code")) && reply.contains(QStringLiteral("data"))
                         && reply.value(QStringLiteral("code")).toString() == QLatin1String("SUCCESS");
    // A reply that lacks "code" or "data" counts as failed, as does any code but "SUCCESS". The
    // entries already listed are kept, though the status page now covers them.
    if (!success) {
        showStatus(LoadFailedPage);
        return;
    }
    const QJsonArray markers =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("studentMarkers")).toArray();
    if (markers.isEmpty()) {
        showStatus(NoMarksPage);
        return;
    }
    // A list that is already filled stays as it is, so a repeated reply neither doubles the
    // entries nor starts downloads again. clearDownloads() empties the list and opens the way for
    // a new fill.
    if (m_markList->count() > 0)
        return;
    const QString ts = reply.value(QStringLiteral("timestamp")).toVariant().toString();
    int num = 1;
    for (const QJsonValue &value : markers) {
        // num is already one ahead here: after 500 entries it is 501 and the loop ends.
        if (num > kMaxEntries)
            break;
        const QJsonObject marker = value.toObject();
        const QString rtp = marker.value(QStringLiteral("relativeTimePoint")).toVariant().toString();
        const QString url = marker.value(QStringLiteral("imageUrl")).toString();
        // Both times are the same milliseconds as text; AInteractiveMarkupItem::setData() formats
        // one and divides the other by 1000. The number is raised inside this initializer.
        const QJsonObject data{{"contentType", 0},
                               {"time", rtp},
                               {"num", QString::number(num++)},
                               {"livingRoomType", m_wide},
                               {"seekTime", rtp}};
        AInteractiveMarkupItem *item = addItem(m_markList, data);
        // The moment plus the reply's timestamp names the card. The same name goes into the task
        // as "markId", by which slotDownloadFinished() finds the card again.
        item->setObjectName(rtp + ts);
        // Empty for a moment that is not all digits or without a picture folder; the card then
        // keeps the default mark picture.
        const QString file = markPicturePath(rtp);
        if (!file.isEmpty()) {
            if (isUsablePicture(file)) {
                setPicture(item, file);
            } else if (isWebUrl(url) && !isPending(file)) {
                // Bounded like the pictures shown, and never resumed: what
                // is not a whole picture leaves nothing behind. The id lets
                // a stop reach this download only.
                const QJsonObject task{{"id", QStringLiteral("mark:") + file},
                                       {"url", url},
                                       {"dest", file},
                                       {"mark", true},
                                       {"markId", item->objectName()},
                                       {"maxBytes", double(kMaxPictureBytes)},
                                       {"keepPartial", false}};
                // Appended before the start, so that a result reported from within startDownload()
                // already finds its task.
                m_downloads.append(task);
                m_resOperator->startDownload(task);
            }
        }
        m_markList->addWidget(item);
    }
}

bool AInteractiveMarkupWidget::isPending(const QString &file) const
{
    // The file decides, not the address: marks of the same moment share one path, and two
    // downloads must not write to it at once.
    for (const QJsonObject &task : m_downloads)
        if (task.value(QStringLiteral("dest")).toString() == file)
            return true;
    return false;
}

void AInteractiveMarkupWidget::slotDownloadFinished(bool bSucceed, QJsonObject info)
{
    // The signal may also report downloads that others asked of the operator; those are not in the
    // list and are ignored. The whole object is compared, so a task is recognised only if it comes
    // back with all its fields unchanged.
    const int index = m_downloads.indexOf(info);
    if (index < 0)
        return;
    m_downloads.removeAt(index);
    const QString file = info.value(QStringLiteral("dest")).toString();
    // A reported success is not enough: the file must also pass the size limits before a card may
    // load it.
    if (!bSucceed || !isUsablePicture(file)) {
        // Nothing half-written or oversized stays behind to be taken later.
        qDebug() << "AInteractiveMarkupWidget: mark picture not usable, success" << bSucceed;
        QFile::remove(file);
        return;
    }
    const QString markId = info.value(QStringLiteral("markId")).toString();
    if (!m_markList || markId.isEmpty())
        return;
    // Null when no card in the list has that name. The file then stays on disk, where
    // updateMarkInfo() can pick it up without a download.
    if (auto *item = m_markList->findChild<AInteractiveMarkupItem *>(markId))
        setPicture(item, file);
}

void AInteractiveMarkupWidget::slotDownloadPasued(QJsonObject info)
{
    // Nothing is left to do for a stopped task, since stopDownloads() has taken it off the list
    // before it stops it.
    Q_UNUSED(info)
}

void AInteractiveMarkupWidget::clearDownloads()
{
    // The page in view is not changed here; showMarkupPage() or the next fill decides what is
    // shown.
    m_markList->clear();
    m_interactList->clear();
    stopDownloads();
}

// The position and the geometry of m_pages are both in the panel's coordinates. A press on a card
// does not get this far, because the card accepts it; one on a bare part of the pages can, and the
// test keeps the panel open for it.
void AInteractiveMarkupWidget::mousePressEvent(QMouseEvent *event)
{
    // A press beside the lists closes the panel; one on the lists does not.
    if (!m_pages->geometry().contains(event->pos()))
        close();
}

// Needed for the same reason as in AInteractiveMarkupItem: without it the gradient and the round
// corners of the style sheet would not be painted.
void AInteractiveMarkupWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    AUIHelper::paintStyleBackground(this);
}
