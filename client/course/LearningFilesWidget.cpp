/*
 * Turns the materials reply for a course into rows and keeps each row pointing at the local file
 * its download writes. setLearningFiles builds the course page; a lesson entry carries its
 * materials and hands them back to nextBtnClicked, which fills the lesson page. startDownload
 * settles the target path, makes the folders and records the path in m_downloadDests before
 * passing the task on, and onDownloadFinished drops that record. The record is kept by material
 * id, apart from the rows, so it outlives a rebuilt list. Notices find their row by object name,
 * so that name has to be the id.
 */
#include "course/LearningFilesWidget.h"

#include "course/LearningFilesItem.h"

#include "widgets/AListWidget.h"
#include "widgets/AToastWidget.h"
#include <common/AppPropertyKeys.h>
#include <common/FileNameSanitizer.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

using kwo::FileNameSanitizer;

namespace {

// The number is filled in before the name is appended, so a percent sign in a lesson name is left
// alone. With num 3 and name "函数" the title is "第3讲 函数"; a missing num counts as 0.
QString lessonTitle(const QJsonObject &lesson)
{
    return QStringLiteral("第%1讲 ").arg(lesson.value(QStringLiteral("num")).toInt())
           + lesson.value(QStringLiteral("name")).toString();
}

// Read afresh on each call, so a changed setting takes effect at the next path built. Empty when
// there is no application object or the property is unset.
QString learningFilesPath()
{
    return qApp ? qApp->property(kwo::appkey::LearningFilesPath).toString() : QString();
}

// Makes one folder level when it is missing.
bool ensureFolder(const QString &path)
{
    // mkdir makes just the last level, so callers go from the outermost folder inwards. A plain
    // file of the same name fails both tests and gives false.
    return QFileInfo(path).isDir() || QDir().mkdir(path);
}

} // namespace

LearningFilesWidget::LearningFilesWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("learningBackground"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new QStackedWidget(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_emptyPage = new QWidget(m_pages);
    m_emptyPage->setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    auto *outer = new QVBoxLayout(m_emptyPage);
    // The margin on the right alone moves the centred picture 24 pixels left of the page's own
    // middle.
    outer->setContentsMargins(0, 0, 48, 0);
    outer->setSpacing(0);
    auto *inner = new QWidget(m_emptyPage);
    inner->setStyleSheet(QStringLiteral("QWidget{background-color:transparent;}"));
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 10);
    innerLayout->setSpacing(0);
    auto *picture = new QLabel(inner);
    picture->setTextFormat(Qt::PlainText);
    picture->setFixedSize(390, 203);
    picture->setStyleSheet(
        QStringLiteral("QLabel{background-color:transparent;border-image:url(:/images/noFiles.png)}"));
    innerLayout->addStretch();
    innerLayout->addWidget(picture, 0, Qt::AlignCenter);
    innerLayout->addStretch();
    outer->addWidget(inner);

    m_courseList = makeList(QStringLiteral("publicLearningList"));
    m_lessonList = makeList(QStringLiteral("lessonLearningList"));

    // The order of adding gives the indexes of the Page enum, which getCurrentIndex hands out and
    // LessonWidget::slotReturn compares with. The page added first is also the one shown until
    // setLearningFiles chooses.
    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_courseList);
    m_pages->addWidget(m_lessonList);
}

AListWidget *LearningFilesWidget::makeList(const QString &objectName)
{
    auto *list = new AListWidget(m_pages);
    list->setObjectName(objectName);
    list->setSpacing(16);
    list->setRightSpace(38);
    list->setScrollBarStyleSheet(scrollBarStyleSheet());
    return list;
}

// arg() fills the lowest placeholder number first: 3 goes into each %1 (the radius and arrow
// size), then 8 into %2 (the width), although %2 stands first in the text. The percent signs of
// the rgba values have no digit behind them and stay.
QString LearningFilesWidget::scrollBarStyleSheet()
{
    return QStringLiteral(
               "QScrollBar:vertical {width:%2px;padding-right:2px;background-color:#FAFAFA;margin: 0px 0px 0px 0px;"
               "border-radius: %1px;border: none;}"
               "QScrollBar::handle:vertical {background: rgba(0, 0, 0, 20%);border-radius: %1px;border: none;}"
               "QScrollBar::handle:vertical:hover {background: rgba(0, 0, 0, 30%);margin: 0px 0px 0px 0px;"
               "border-radius: %1px;border: none;}"
               "QScrollBar::handle:vertical:pressed {background: rgba(0, 0, 0, 40%);margin: 0px 0px 0px 0px;"
               "border-radius: %1px;border: none;}"
               "QScrollBar::add-line:vertical {background: transparent;height: 0px;subcontrol-position: bottom;"
               "subcontrol-origin: margin;}"
               "QScrollBar::sub-line:vertical {background: transparent;height: 0px;subcontrol-position: top;"
               "subcontrol-origin: margin;}"
               "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {border: 1px solid grey;"
               "width: %1px;height: %1px;background-color:transparent;}"
               "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {background-color:transparent;}")
        .arg(3)
        .arg(8);
}

// The parts are cleaned one by one and the separators added afterwards. Names that the sanitizer
// leaves as they are give, for "/files", "数学", "第1讲 函数", "a" and "pdf", the path "/files/数学/第1讲
// 函数/a.pdf".
QString LearningFilesWidget::materialPath(const QString &learningFilesPath, const QString &courseName,
                                          const QString &lessonTitle, const QString &fileName, const QString &format)
{
    // The root goes in as it is. An empty root yields a path that begins with the slash, which is
    // what materialRow needs for its relative part.
    QString path = learningFilesPath + QLatin1Char('/') + FileNameSanitizer::component(courseName);
    if (!lessonTitle.isEmpty())
        path += QLatin1Char('/') + FileNameSanitizer::component(lessonTitle);
    return path + QLatin1Char('/') + FileNameSanitizer::component(fileName) + QLatin1Char('.')
           + FileNameSanitizer::component(format);
}

QJsonObject LearningFilesWidget::materialRow(const QJsonObject &material, const QString &lessonTitle,
                                             bool nameShared) const
{
    // Materials of one folder that share a name and format would share one
    // local file: each of them takes its material id into its name.
    QString fileName = material.value(QStringLiteral("fileName")).toString();
    if (nameShared)
        fileName += QLatin1Char('_') + material.value(QStringLiteral("id")).toVariant().toString();
    // Below the learning-files folder, which the student may change while
    // the page is open.
    const QString relative = materialPath(QString(), m_courseName, lessonTitle, fileName,
                                          material.value(QStringLiteral("format")).toString());
    // The shown "fileName" stays without the id suffix, which appears just on disk: two "notes"
    // with ids 11 and 12 become notes_11 and notes_12. "dest" holds the root as it is now, while
    // "relativeDest" lets placeRow move the row below another root later.
    return QJsonObject{
        {QStringLiteral("fileName"), material.value(QStringLiteral("fileName")).toString()},
        {QStringLiteral("fileType"), material.value(QStringLiteral("fileType")).toInt()},
        {QStringLiteral("materialSize"), material.value(QStringLiteral("materialSize")).toVariant().toString()},
        {QStringLiteral("url"), material.value(QStringLiteral("shortUrl")).toString()},
        {QStringLiteral("dest"), learningFilesPath() + relative},
        {QStringLiteral("relativeDest"), relative}};
}

// Works in two passes, because a row has to know about namesakes that come after it. For the names
// a, a, b of one format the counts are 2 and 1, so both a rows take their ids and b keeps its
// plain name.
void LearningFilesWidget::addMaterialRows(AListWidget *list, const QJsonArray &materials, const QString &lessonTitle,
                                          const QString &lessonProperty)
{
    // Counted by finished path rather than by raw name, so names that become equal through the
    // sanitizer also count as shared.
    QHash<QString, int> pathUses;
    for (const QJsonValue &value : materials)
        ++pathUses[materialRow(value.toObject(), lessonTitle, false).value(QStringLiteral("dest")).toString()];
    for (const QJsonValue &value : materials) {
        const QJsonObject material = value.toObject();
        const QString path = materialRow(material, lessonTitle, false).value(QStringLiteral("dest")).toString();
        addMaterialRow(list, material, lessonTitle, lessonProperty, pathUses.value(path) > 1);
    }
}

void LearningFilesWidget::addMaterialRow(AListWidget *list, const QJsonObject &material, const QString &lessonTitle,
                                         const QString &lessonProperty, bool nameShared)
{
    LearningFilesItem *row = LearningFilesItem::createLearningFilesItem(
        3, materialRow(material, lessonTitle, nameShared), list);
    if (!row)
        return;
    // Has to come before the lookup below and before placeRow, since both use the object name as
    // the material's id, as findRow does later.
    row->setObjectName(material.value(QStringLiteral("id")).toVariant().toString());
    // A row made again for a download under way shows it where it is.
    if (m_downloadDests.contains(row->objectName()))
        placeRow(row, learningFilesPath());
    // startDownload reads this property back as the lesson folder to make. Course-level rows go
    // without it, so no lesson folder is made for them.
    if (!lessonProperty.isEmpty())
        row->setProperty("fileName", lessonProperty);
    // A start passes through a slot of this class, which fixes the path and the folders first; a
    // pause needs neither and is forwarded unchanged.
    connect(row, &LearningFilesItem::signalStartDownload, this, &LearningFilesWidget::startDownload);
    connect(row, &LearningFilesItem::signalDownloadPause, this, &LearningFilesWidget::signalDownloadPause);
    list->addWidget(row);
}

// Missing or mistyped parts of the reply turn into empty objects and arrays, so a malformed reply
// ends on the empty page. m_downloadDests is left as it is, because downloads go on while the rows
// are replaced.
void LearningFilesWidget::setLearningFiles(const QJsonObject &input)
{
    if (m_courseList->count() > 0)
        m_courseList->clear();
    if (m_lessonList->count() > 0)
        m_lessonList->clear();
    m_courseName.clear();

    const QJsonObject response = input.value(QStringLiteral("response")).toObject();
    const QJsonObject data = response.value(QStringLiteral("data")).toObject();
    const QJsonArray materials = data.value(QStringLiteral("materials")).toArray();
    const QJsonArray lessons = data.value(QStringLiteral("lessonMaterials")).toArray();
    const bool hasContent = response.value(QStringLiteral("success")).toBool() && !data.isEmpty()
                            && !(materials.isEmpty() && lessons.isEmpty());
    if (hasContent) {
        // Must be set before the first row is made: materialRow builds the course folder of each
        // path from it.
        m_courseName = input.value(QStringLiteral("courseName")).toString();
        addMaterialRows(m_courseList, materials, QString(), QString());
        for (const QJsonValue &value : lessons) {
            const QJsonObject lesson = value.toObject();
            const QJsonArray lessonMaterials = lesson.value(QStringLiteral("materials")).toArray();
            if (lessonMaterials.isEmpty())
                continue;
            const QString title = lessonTitle(lesson);
            // An entry stands for no file, so it has neither url nor dest. It also lacks
            // "relativeDest", by which placeRow knows to leave it alone.
            const QJsonObject entry{
                {QStringLiteral("fileName"), title}, {QStringLiteral("fileType"), LearningFilesItem::LessonEntryType},
                {QStringLiteral("materialSize"), 0}, {QStringLiteral("url"), QString()},
                {QStringLiteral("dest"), QString()}, {QStringLiteral("materials"), lessonMaterials}};
            LearningFilesItem *row = LearningFilesItem::createLearningFilesItem(LearningFilesItem::LessonEntryType,
                                                                                entry, m_courseList);
            row->setObjectName(lesson.value(QStringLiteral("id")).toVariant().toString());
            // nextBtnClicked takes this title from the clicked entry and passes it on to the
            // lesson's material rows.
            row->setProperty("fileName", title);
            connect(row, &LearningFilesItem::signalStartDownload, this, &LearningFilesWidget::startDownload);
            connect(row, &LearningFilesItem::signalNextBtnClicked, this, &LearningFilesWidget::nextBtnClicked);
            m_courseList->addWidget(row);
        }
    }
    // A reload also leaves an open lesson page, whose list was emptied above.
    m_pages->setCurrentWidget(hasContent ? static_cast<QWidget *>(m_courseList) : m_emptyPage);
}

// Needs the clicked entry as sender(), so a plain call does nothing. The sender sits in the course
// list and is not touched when the lesson list is emptied for reuse.
void LearningFilesWidget::nextBtnClicked(const QJsonArray &nextLessonArray, const QString &lessonName)
{
    if (!sender() || nextLessonArray.isEmpty())
        return;
    if (m_lessonList->count() > 0)
        m_lessonList->clear();
    const QString title = sender()->property("fileName").toString();
    // The path takes the lesson name handed over; the row keeps the entry's
    // title as its lesson folder for the folder preparation.
    addMaterialRows(m_lessonList, nextLessonArray, lessonName, title);
    m_pages->setCurrentWidget(m_lessonList);
}

void LearningFilesWidget::placeRow(LearningFilesItem *row, const QString &folder) const
{
    const QString relative = row->file().value(QStringLiteral("relativeDest")).toString();
    if (relative.isEmpty())
        return;
    // A recorded download wins over the folder asked for. With "relativeDest" "/数学/a.pdf" and
    // folder "/b" the file becomes "/b/数学/a.pdf", unless its download began at "/a/数学/a.pdf",
    // which then stays.
    const auto underWay = m_downloadDests.constFind(row->objectName());
    row->setDest(underWay != m_downloadDests.constEnd() ? *underWay : folder + relative);
}

// Reaches the rows of both lists, also those of the page not shown. Rows made later and new
// downloads read the application property instead, so the property has to hold the same folder.
void LearningFilesWidget::setLearningFolder(const QString &folder)
{
    for (AListWidget *list : {m_courseList, m_lessonList})
        for (LearningFilesItem *row : list->findChildren<LearningFilesItem *>())
            placeRow(row, folder);
}

void LearningFilesWidget::startDownload(const QJsonObject &downloadFile)
{
    if (!sender())
        return;
    const QString lessonFolder = sender()->property("fileName").toString();
    // A new download goes into the folder chosen now, whatever it was when
    // the row was made; one under way (paused) goes on where it began, in
    // the folders it made there.
    QJsonObject task = downloadFile;
    const QString id = task.value(QStringLiteral("id")).toVariant().toString();
    // Taken before the insert further down, after which a new download would look like a resumed
    // one.
    const bool underWay = m_downloadDests.contains(id);
    if (auto *row = qobject_cast<LearningFilesItem *>(sender())) {
        placeRow(row, learningFilesPath());
        task.insert(QStringLiteral("dest"), row->file().value(QStringLiteral("dest")));
    }
    // A resumed download skips this, since its folders belong to the root it started under. On
    // failure nothing is recorded and no task is sent, so the row can be started again.
    if (!underWay && !prepareFolders(lessonFolder)) {
        showToast(QStringLiteral("无法创建目录"));
        return;
    }
    // Recorded before the signal goes out, so that a finish notice arriving during the emit finds
    // the entry and removes it. For a resumed download the same path is written again.
    if (!id.isEmpty())
        m_downloadDests.insert(id, task.value(QStringLiteral("dest")).toString());
    emit signalStartDownload(task);
}

bool LearningFilesWidget::prepareFolders(const QString &lessonFolder)
{
    const QString base = learningFilesPath();
    if (base.isEmpty() || !ensureFolder(base))
        return false;
    // From here on the member holds the cleaned form, and courseName() returns that too.
    m_courseName = FileNameSanitizer::component(m_courseName);
    const QString courseFolder = base + QLatin1Char('/') + m_courseName;
    if (!ensureFolder(courseFolder))
        return false;
    if (!lessonFolder.isEmpty())
        ensureFolder(courseFolder + QLatin1Char('/') + FileNameSanitizer::component(lessonFolder));
    return true;
}

// Null is an ordinary result: a download may run on while another lesson's rows fill the list. The
// notice handlers then leave the rows alone.
LearningFilesItem *LearningFilesWidget::findRow(const QString &id) const
{
    if (auto *row = m_courseList->findChild<LearningFilesItem *>(id))
        return row;
    return m_lessonList->findChild<LearningFilesItem *>(id);
}

void LearningFilesWidget::onDownloadFinished(bool succeed, const QJsonObject &info)
{
    // Its file is where it was written: "打开" opens it there.
    const QString id = info.value(QStringLiteral("id")).toVariant().toString();
    // Dropped after success and failure alike, so the next start of this material uses the folder
    // chosen by then and prepares it again.
    m_downloadDests.remove(id);
    if (LearningFilesItem *row = findRow(id)) {
        row->setDest(info.value(QStringLiteral("dest")).toString());
        row->downloadFinished(succeed);
    }
    const QString name = QFileInfo(info.value(QStringLiteral("dest")).toString()).fileName();
    showToast(name + (succeed ? QStringLiteral("下载完成") : QStringLiteral("下载失败")));
}

// The record in m_downloadDests stays, which is how a later start is recognised as a resume.
void LearningFilesWidget::onDownloadPaused(const QJsonObject &info)
{
    if (LearningFilesItem *row = findRow(info.value(QStringLiteral("id")).toVariant().toString()))
        row->downloadPasued();
}

void LearningFilesWidget::onDownloadProgress(const QJsonObject &info, int progress, const QString &downloadFileType)
{
    Q_UNUSED(downloadFileType)
    if (LearningFilesItem *row = findRow(info.value(QStringLiteral("id")).toVariant().toString()))
        row->setDownloadProgress(progress);
}

void LearningFilesWidget::onDownloadWait(const QJsonObject &info)
{
    if (LearningFilesItem *row = findRow(info.value(QStringLiteral("id")).toVariant().toString()))
        row->downloadWait();
}

int LearningFilesWidget::getCurrentIndex() const
{
    return m_pages->currentIndex();
}

void LearningFilesWidget::setCurrentIndex(int index)
{
    m_pages->setCurrentIndex(index);
}

// Goes back one step: from a lesson's materials to the course page, and from the other pages out
// of the widget by signal.
void LearningFilesWidget::lessonReturn()
{
    if (m_pages->currentWidget() == m_lessonList)
        m_pages->setCurrentWidget(m_courseList);
    else
        emit signalReturn();
}

void LearningFilesWidget::showToast(const QString &text)
{
    AToastWidget::showOver(this, text);
}

void LearningFilesWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A stacked widget sizes just its current page, so the hidden ones are sized here too and have
    // the right size before they are switched to.
    m_pages->resize(size());
    m_emptyPage->resize(m_pages->size());
    m_courseList->resize(m_pages->size());
    m_lessonList->resize(m_pages->size());
}
