/*
 * Shows one learning file as a row whose right side is a stack of pages: an action button, a
 * download's progress or, for a lesson entry, a button leading to its materials. The row does not
 * download anything itself. It emits start and pause requests carrying a task object, and its
 * owner reports back through downloadWait(), setDownloadProgress(), downloadPasued() and
 * downloadFinished(), which switch the pages. The action button's text doubles as the row's state:
 * startDownload(), setDest() and downloadPasued() all decide by it, even while the progress page
 * hides the button.
 */
#include "course/LearningFilesItem.h"

#include <common/DisplayText.h>

#include "course/CourseResources.h"

#include "widgets/AToastWidget.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QStyleOption>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// These texts are compared as well as shown, so any new wording has to be made here, where the
// setting and the comparing code both take it from.
const char *const kDownload = "下载";
const char *const kResume = "继续下载";
const char *const kOpen = "打开";
const char *const kWaiting = "等待中...";

// The folder whose drive holds path: the nearest folder on the way up that
// exists (a material's course folder is made only after the test).
QString existingFolderOf(const QString &path)
{
    // Starts at the folder of path, not at path itself. For /data/course/a.pdf with only /data
    // present, /data/course is tried first and /data is returned.
    QFileInfo info(QFileInfo(path).absolutePath());
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        // A root is its own parent; without this stop a missing drive would keep the loop running
        // forever.
        if (parent == info.absoluteFilePath())
            return QString();
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

} // namespace

// Returns null for a type outside 1 to LessonEntryType, so callers have to test the result before
// using it.
LearningFilesItem *LearningFilesItem::createLearningFilesItem(int fileType, const QJsonObject &file, QWidget *parent)
{
    if (fileType < 1 || fileType > LessonEntryType) {
        qDebug() << "[ Function:"
                 << "LearningFilesItem::createLearningFilesItem"
                 << "Line:" << 141 << "] ="
                 << "fileType is invalid";
        return nullptr;
    }
    return new LearningFilesItem(fileType, file, parent);
}

LearningFilesItem::LearningFilesItem(int fileType, const QJsonObject &file, QWidget *parent)
    : QWidget(parent)
    , m_typeNames{{1, QStringLiteral("picture")},
                  {2, QStringLiteral("audio")},
                  {3, QStringLiteral("video")},
                  {4, QStringLiteral("pdf")},
                  {5, QStringLiteral("folder")}}
    , m_file(file)
{
    // Must come before the parts are built, since they load their pictures through "imageDir:".
    kwocourse::ensureCoursePictures();
    setStyleSheet(QStringLiteral("QWidget{background:#FFFFFF;border-radius:8px;}"));
    setFixedHeight(88);
    auto *rowLayout = new QHBoxLayout(this);
    rowLayout->setContentsMargins(0, 0, 24, 0);

    bool isNumber = false;
    // Going through a variant's text accepts the size both as a JSON number and as a string. It is
    // in megabytes: 2.5 gives 2621440 bytes. A missing or unreadable size becomes 0, which the
    // rest of the class takes as unknown.
    const double megabytes = file.value(QStringLiteral("materialSize")).toVariant().toString().toDouble(&isNumber);
    m_sizeBytes = isNumber ? static_cast<qint64>(megabytes * 1024 * 1024) : 0;

    QWidget *info = buildInfoPart();

    // The stack must exist before the page builders run, because they use it as the parent of
    // their pages.
    m_stateStack = new QStackedWidget(this);
    m_stateStack->setFixedSize(118, 53);
    // The order of adding fixes the page indices, so it has to agree with ButtonPage, ProgressPage
    // and LessonPage. The lesson page is added only for lesson entries, and its index is not valid
    // in other rows.
    m_stateStack->addWidget(buildButtonPage());
    m_stateStack->addWidget(buildProgressPage());
    if (fileType == LessonEntryType) {
        m_stateStack->addWidget(buildLessonPage());
        m_stateStack->setCurrentIndex(LessonPage);
    } else {
        m_stateStack->setCurrentIndex(ButtonPage);
    }

    rowLayout->addWidget(info);
    rowLayout->addStretch();
    rowLayout->addWidget(m_stateStack);
}

QWidget *LearningFilesItem::buildInfoPart()
{
    auto *info = new QWidget(this);
    info->setFixedHeight(88);
    auto *infoLayout = new QHBoxLayout(info);
    infoLayout->setContentsMargins(24, 20, 0, 20);
    infoLayout->setSpacing(16);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 4, 0, 4);
    left->setSpacing(0);
    m_typeIcon = new QLabel(info);
    m_typeIcon->setTextFormat(Qt::PlainText);
    // A type the table does not know shows as a plain document.
    const QString typeName = m_typeNames.value(m_file.value(QStringLiteral("fileType")).toInt(),
                                               QStringLiteral("document"));
    const QString picture = QStringLiteral("imageDir:/learningFiles/%1.png").arg(typeName);
    const QPixmap pixmap(picture);
    // Without a loadable picture the label stays unstyled and empty; otherwise it takes the
    // picture's own size, so the border-image is not stretched.
    if (!typeName.isEmpty() && !pixmap.isNull()) {
        m_typeIcon->setFixedSize(pixmap.size());
        m_typeIcon->setStyleSheet(QStringLiteral("QLabel{border-image:url(%1);}").arg(picture));
    }
    left->addWidget(m_typeIcon, 0, Qt::AlignLeft | Qt::AlignVCenter);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    m_nameLabel = new QLabel(info);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setFixedSize(700, 24);
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_nameLabel->setStyleSheet(QStringLiteral(
        "QLabel{background:#FFFFFF;color:#333333;font-size:20px;} QToolTip{background-color:#ffffff;};"));
    // The style sheet's font size need not be in font() yet, so the same 20 pixels are set by
    // hand. Measuring with another size would cut the name too early or too late.
    QFont font = m_nameLabel->font();
    font.setPixelSize(20);
    m_nameLabel->setFont(font);
    const QString name = m_file.value(QStringLiteral("fileName")).toString();
    const QFontMetrics metrics(font);
    m_nameLabel->setText(metrics.horizontalAdvance(name) > m_nameLabel->width()
                             ? metrics.elidedText(name, Qt::ElideRight, m_nameLabel->width())
                             : name);
    // Made from the full name, so a name cut to 700 pixels can still be read.
    m_nameLabel->setToolTip(kwo::DisplayText::toolTip(name));
    right->addWidget(m_nameLabel);
    // The type is read from the file object here, while the constructor picks the page by its
    // argument. Both have to agree for the size line and the right-hand page to match.
    if (m_file.value(QStringLiteral("fileType")).toInt() != LessonEntryType) {
        right->addSpacing(10);
        m_sizeLabel = new QLabel(info);
        m_sizeLabel->setTextFormat(Qt::PlainText);
        m_sizeLabel->setFixedSize(64, 14);
        m_sizeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_sizeLabel->setStyleSheet(QStringLiteral("QLabel{color:#999999;font-size:13px;}"));
        m_sizeLabel->setText(m_file.value(QStringLiteral("materialSize")).toVariant().toString() + QStringLiteral("M"));
        right->addWidget(m_sizeLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }

    infoLayout->addLayout(left);
    infoLayout->addLayout(right);
    return info;
}

QWidget *LearningFilesItem::buildButtonPage()
{
    auto *page = new QWidget(m_stateStack);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_actionButton = new QPushButton(page);
    m_actionButton->setFixedSize(118, 48);
    m_actionButton->setStyleSheet(greenButtonStyle());
    m_actionButton->setCursor(Qt::PointingHandCursor);
    const QString dest = m_file.value(QStringLiteral("dest")).toString();
    // A file already at its destination when the row is built starts as ready to open.
    m_actionButton->setText(!dest.isEmpty() && QFileInfo::exists(dest) ? QString::fromUtf8(kOpen)
                                                                       : QString::fromUtf8(kDownload));
    // One connection serves every text of the button; startDownload() chooses what a press does.
    connect(m_actionButton, &QPushButton::clicked, this, &LearningFilesItem::startDownload);
    layout->addWidget(m_actionButton, 0, Qt::AlignCenter);
    return page;
}

QWidget *LearningFilesItem::buildProgressPage()
{
    auto *page = new QWidget(m_stateStack);
    page->setFixedSize(118, 53);
    m_percentLabel = new QLabel(page);
    m_percentLabel->setTextFormat(Qt::PlainText);
    m_percentLabel->setFixedSize(118, 20);
    m_percentLabel->setAlignment(Qt::AlignCenter);
    m_percentLabel->setStyleSheet(
        QStringLiteral("QLabel{background:transparent;font-size:14px;font-weight:normal;font-style:normal;}"));
    m_progressBar = new QProgressBar(page);
    m_progressBar->setFixedSize(118, 8);
    m_progressBar->setStyleSheet(QStringLiteral("QProgressBar{background-color:#DFDFDF;border:none;border-radius:4px;}"
                                                "QProgressBar::chunk{background-color:#00BE7B;border-radius:4px;}"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setRange(0, 100);
    m_pauseButton = new QPushButton(QStringLiteral("点击暂停"), page);
    m_pauseButton->setFixedSize(118, 17);
    m_pauseButton->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:transparent;border:none;font-style:normal;font-weight:normal;font-size:12px;}"));
    m_pauseButton->setCursor(Qt::PointingHandCursor);
    connect(m_pauseButton, &QPushButton::clicked, this, &LearningFilesItem::downloadPause);

    auto *barBox = new QVBoxLayout;
    barBox->setSpacing(1);
    barBox->setContentsMargins(0, 0, 0, 0);
    barBox->addWidget(m_percentLabel);
    barBox->addWidget(m_progressBar);
    auto *pageBox = new QVBoxLayout(page);
    pageBox->setSpacing(7);
    pageBox->setContentsMargins(0, 0, 0, 0);
    pageBox->addLayout(barBox);
    pageBox->addWidget(m_pauseButton);
    return page;
}

QWidget *LearningFilesItem::buildLessonPage()
{
    m_materials = m_file.value(QStringLiteral("materials")).toArray();
    auto *page = new QWidget(m_stateStack);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_nextButton = new QPushButton(page);
    m_nextButton->setFixedSize(118, 48);
    m_nextButton->setIcon(QIcon(QStringLiteral("imageDir:/learningFiles/nextLesson.png")));
    m_nextButton->setIconSize(QSize(8, 16));
    // Right-to-left layout puts the arrow icon after the text, and the text's trailing space keeps
    // the two apart.
    m_nextButton->setLayoutDirection(Qt::RightToLeft);
    m_nextButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color:transparent;border:none;color:#999999;font-size:18px;}"));
    m_nextButton->setText(QStringLiteral("%1个资料 ").arg(m_materials.size()));
    m_nextButton->setCursor(Qt::PointingHandCursor);
    connect(m_nextButton, &QPushButton::clicked, this,
            [this] { emit signalNextBtnClicked(m_materials, m_file.value(QStringLiteral("fileName")).toString()); });
    layout->addWidget(m_nextButton, 0, Qt::AlignCenter);
    return page;
}

QString LearningFilesItem::greenButtonStyle()
{
    return QStringLiteral(
        "QPushButton{background-color:#1ED278;border-radius:24px;color:#FFFFFF;font-size:18px;}"
        "QPushButton::hover{background-color:#1ED278;border-radius:24px;color:#FFFFFF;font-size:18px;}"
        "QPushButton::pressed{background-color:#0D9266;border-radius:24px;color:#FFFFFF;font-size:18px;}");
}

QString LearningFilesItem::greyButtonStyle()
{
    return QStringLiteral("QPushButton{background-color:transparent;color:#CCCCCC;font-size:18px;}");
}

// The id is the widget's objectName, so the owner must name the row before a request is emitted if
// it is to tell tasks apart. The limit adds a quarter and 1 MiB to the stated size: 8 MiB becomes
// 8 + 2 + 1 = 11 MiB. With an unknown size there is no "maxBytes" at all.
QJsonObject LearningFilesItem::downloadTask() const
{
    QJsonObject task{{QStringLiteral("url"), m_file.value(QStringLiteral("url")).toString()},
                     {QStringLiteral("dest"), m_file.value(QStringLiteral("dest")).toString()},
                     {QStringLiteral("id"), objectName()}};
    // The stated size is rounded megabytes: the file may be somewhat larger.
    if (m_sizeBytes > 0)
        task.insert(QStringLiteral("maxBytes"), double(m_sizeBytes + m_sizeBytes / 4 + (1 << 20)));
    return task;
}

// An empty destination fails outright. When no folder is found or the drive is not ready, the free
// space counts as 0, so a file of known size is refused, while one of unknown size (0) passes
// because 0 >= 0. The test uses the stated size, not the larger "maxBytes".
bool LearningFilesItem::hasFreeSpace() const
{
    const QString dest = m_file.value(QStringLiteral("dest")).toString();
    if (dest.isEmpty())
        return false;
    const QString folder = existingFolderOf(dest);
    qint64 freeBytes = 0;
    if (!folder.isEmpty()) {
        const QStorageInfo storage(folder);
        if (storage.isValid() && storage.isReady())
            freeBytes = qMax<qint64>(0, storage.bytesAvailable());
    }
    return freeBytes >= m_sizeBytes;
}

void LearningFilesItem::startDownload()
{
    // The waiting text matches neither branch, so a call in that state does nothing.
    const QString text = m_actionButton->text();
    if (text == QString::fromUtf8(kDownload) || text == QString::fromUtf8(kResume)) {
        // The free-space test guards downloads only; opening a finished file
        // needs no room on the drive.
        if (!hasFreeSpace()) {
            showToast(QStringLiteral("存储空间不足"));
            return;
        }
        // The row keeps its look here; it changes when the owner reports waiting, progress or an
        // end.
        emit signalStartDownload(downloadTask());
    } else if (text == QString::fromUtf8(kOpen)) {
        const QFileInfo info(m_file.value(QStringLiteral("dest")).toString());
        // A finished file may have gone since the text was set. The text then returns to the
        // download one, so the next press fetches the file again.
        if (!info.filePath().isEmpty() && info.exists()) {
            // No program on this computer opens folders: say where it is.
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath())))
                showToast(QStringLiteral("无法打开文件夹，请在“文件存储”的位置查看"));
        } else {
            showToast(QStringLiteral("文件已被移动或删除，请重新下载"));
            m_actionButton->setText(QString::fromUtf8(kDownload));
        }
    }
}

void LearningFilesItem::downloadPause()
{
    // The same button pauses and resumes. While paused, the hidden action button carries the
    // resume text, so startDownload() takes its download branch, free-space test included.
    if (m_paused) {
        startDownload();
        return;
    }
    qDebug() << "LearningFilesItem::downloadPause";
    emit signalDownloadPause(downloadTask());
}

void LearningFilesItem::setDest(const QString &dest)
{
    m_file.insert(QStringLiteral("dest"), dest);
    if (!m_actionButton)
        return;
    // Only the two resting texts are worked out again for the new path; a paused or waiting row
    // keeps its text, and with it its state.
    const QString text = m_actionButton->text();
    if (text == QString::fromUtf8(kOpen) || text == QString::fromUtf8(kDownload))
        m_actionButton->setText(!dest.isEmpty() && QFileInfo::exists(dest) ? QString::fromUtf8(kOpen)
                                                                           : QString::fromUtf8(kDownload));
}

void LearningFilesItem::showPaused(bool paused)
{
    // The flag and the label change together, since downloadPause() goes by the flag and the user
    // by the label.
    m_paused = paused;
    m_pauseButton->setText(paused ? QString::fromUtf8(kResume) : QStringLiteral("点击暂停"));
}

void LearningFilesItem::setButtonState(const QString &text, bool enabled, const QString &style)
{
    m_actionButton->setText(text);
    m_actionButton->setEnabled(enabled);
    m_actionButton->setStyleSheet(style);
}

// Restores the button from any earlier state, including the disabled grey look of waiting. After a
// failure it offers a new download and not a resume.
void LearningFilesItem::downloadFinished(bool succeed)
{
    showPaused(false);
    setButtonState(QString::fromUtf8(succeed ? kOpen : kDownload), true, greenButtonStyle());
    m_stateStack->setCurrentIndex(ButtonPage);
}

void LearningFilesItem::downloadPasued()
{
    if (!m_stateStack)
        return;
    // setDownloadProgress() leaves the action button's text alone, so it still holds what was
    // there before the progress page came up. The download and resume texts both lead to resume;
    // the waiting and open texts lead back to download.
    const QString text = m_actionButton->text();
    const bool wasRunning = text == QString::fromUtf8(kDownload) || text == QString::fromUtf8(kResume);
    setButtonState(QString::fromUtf8(wasRunning ? kResume : kDownload), true, greenButtonStyle());
    // On the button page there is no progress to keep in view, so the row stays there and its
    // action button offers the resume.
    if (wasRunning && m_stateStack->currentIndex() == ProgressPage) {
        // The progress made stays in sight, with the way to go on under it.
        showPaused(true);
        return;
    }
    showPaused(false);
    m_stateStack->setCurrentIndex(ButtonPage);
}

void LearningFilesItem::downloadWait()
{
    showPaused(false);
    // Disabled so that a queued file cannot be requested a second time.
    setButtonState(QString::fromUtf8(kWaiting), false, greyButtonStyle());
    m_stateStack->setCurrentIndex(ButtonPage);
}

void LearningFilesItem::setDownloadProgress(int percent)
{
    // Accepts 0 to 100, both included. A value outside leaves the whole row untouched, its page
    // and pause label too.
    if (!m_progressBar || percent < 0 || percent > m_progressBar->maximum()) {
        qDebug() << "LearningFilesItem::setDownloadProgress"
                 << "progress is invalid";
        return;
    }
    if (m_stateStack->currentIndex() != ProgressPage)
        m_stateStack->setCurrentIndex(ProgressPage);
    // Progress means the download is running, so a report that follows a pause turns the resume
    // label back into the pause one.
    showPaused(false);
    m_percentLabel->setText(QString::number(percent) + QStringLiteral("%"));
    m_progressBar->setValue(percent);
}

void LearningFilesItem::showToast(const QString &text)
{
    // The message covers the parent's parent, so it is not confined to the list that holds the
    // row. With no such widget it is dropped silently.
    QWidget *host = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (!host)
        return;
    AToastWidget *toast = AToastWidget::instance();
    // The toast is shared, so it is moved to this host and resized on every use; its position is
    // relative to the host, hence 0, 0.
    toast->setParentWidget(host);
    toast->setGeometry(0, 0, host->width(), host->height());
    toast->showToast(text);
    toast->show();
}

void LearningFilesItem::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    // A QWidget subclass with Q_OBJECT does not paint its style sheet background unaided. Drawing
    // PE_Widget with an option taken from this widget makes the white, rounded row appear.
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
