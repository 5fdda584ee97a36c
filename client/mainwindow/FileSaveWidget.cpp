/*
 * Builds a fixed-size modal dialog and keeps no copy of the folder in it: the application property
 * LearningFilesPath is the one source for the label, the chooser's start folder and the comparison
 * with a new choice. changeFolder asks for a folder and hands it to applyFolder, which writes the
 * property and the settings and then lets refreshLabel read the property back. So the property has
 * to be written before the label is refreshed, and the label has to exist before the first refresh
 * at the end of the constructor.
 */
#include "mainwindow/FileSaveWidget.h"

#include "common/AppPropertyKeys.h"
#include "shell/AppSettings.h"
#include "shell/KWOProgramObjects.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *label(QWidget *parent, const QString &text, const QRect &geometry, const QString &style)
{
    auto *l = new QLabel(text, parent);
    // Without this, QLabel guesses the format, and a folder named like "<b>x</b>" would be
    // rendered as markup instead of being shown as it is written.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    l->setStyleSheet(style);
    return l;
}

QPushButton *button(QWidget *parent, const QString &text, const QRect &geometry, const QString &style)
{
    auto *b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    b->setStyleSheet(style);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

FileSaveWidget::FileSaveWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // close() therefore ends the object's life: the dialog must be created with new, and a pointer
    // to it must not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    // 20 pixels more than the panel in both directions (551 - 531, 293 - 273); the transparent rim
    // gives the shadow room to be drawn, as an effect is clipped at the window's edge.
    setFixedSize(551, 293);
    // Takes the keyboard when shown, so that Escape reaches it.
    setFocusPolicy(Qt::StrongFocus);
    // The style sheet below selects by this name, which keeps the transparent background from
    // being passed down to the child widgets.
    setObjectName(QStringLiteral("fileSave"));
    setStyleSheet(QStringLiteral("FileSaveWidget#fileSave{background:transparent;}"));

    m_panel = new QWidget(this);
    m_panel->setFixedSize(531, 273);
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor(0, 0, 0, 38));
    shadow->setBlurRadius(8);
    m_panel->setGraphicsEffect(shadow);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_panel);

    auto *header = new QWidget(m_panel);
    header->setFixedSize(531, 42);
    header->setStyleSheet(
        QStringLiteral("QWidget{background-color:#F1F1F1;border-top-left-radius:8px;border-top-right-radius:8px;}"));
    auto *headerRow = new QHBoxLayout(header);
    // The margins leave 42 - 9 - 8 = 25 pixels, exactly the title's height.
    headerRow->setContentsMargins(0, 9, 18, 8);
    headerRow->setSpacing(0);
    auto *title = new QLabel(QStringLiteral("文件存储"), header);
    title->setFixedSize(72, 25);
    title->setStyleSheet(QStringLiteral("QLabel{color:#222222;font-style:normal;font-weight: 500;font-size:18px;}"));
    auto *close = new QPushButton(header);
    close->setFixedSize(16, 16);
    close->setStyleSheet(QStringLiteral("QPushButton{border-image:url(:/images/closeBtn.png)}"));
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // The equal stretches centre the title in the space left of the close button, not across the
    // whole panel.
    headerRow->addStretch();
    headerRow->addWidget(title);
    headerRow->addStretch();
    headerRow->addWidget(close);

    auto *body = new QWidget(m_panel);
    body->setFixedSize(531, 232);
    body->setStyleSheet(QStringLiteral(
        "QWidget{background-color:#FFFFFF;border-bottom-left-radius:8px;border-bottom-right-radius:8px;}"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(header);
    panelLayout->addWidget(body);

    // The rectangles from here on are relative to body, which has no layout: a longer text does
    // not push its neighbours aside, so a changed width means moving them by hand.
    label(body, QStringLiteral("文件存储位置"), QRect(24, 50, 84, 20),
          QStringLiteral("QLabel{background-color:#FFFFFF;border:none;font-style:normal;font-weight:normal;"
                         "font-size:14px;}"));
    // Created empty and filled by refreshLabel, which also takes the width of 355 pixels as its
    // limit for shortening the path.
    m_pathLabel = label(body, QString(), QRect(116, 42, 355, 36),
                        QStringLiteral("QLabel{padding:0px;background-color:#FFFFFF;border-width:1px;"
                                       "border-style:solid;border-color:#D7D7D7;font-style:normal;"
                                       "font-weight:normal;font-size:14px;border-radius:2px;}"));
    m_pathLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto *change = button(body, QStringLiteral("更改"), QRect(479, 50, 28, 20),
                          QStringLiteral("QPushButton{background-color:#FFFFFF;border:none;font-style:normal;"
                                         "font-weight:normal;font-size:14px;color:#00BE7B;}"));
    connect(change, &QPushButton::clicked, this, &FileSaveWidget::changeFolder);
    label(body, QString(), QRect(116, 94, 16, 16),
          QStringLiteral("QLabel{border-image:url(:/images/fileSaveTip.png)}"));
    label(body, QStringLiteral("学习资料等文件下载之后，将保存在上方的文件夹"), QRect(136, 94, 264, 17),
          QStringLiteral("QLabel{background-color:#FFFFFF;border:none;color:#666666;font-style:normal;"
                         "font-weight:normal;font-size:12px;}"));
    // arg() replaces every occurrence of %1, so one call fills the normal, hover and pressed rules
    // alike.
    const QString answer = QStringLiteral("border-radius:16px;font-style:normal;font-weight:500;font-size:14px;");
    auto *cancel = button(
        body, QStringLiteral("取消"), QRect(339, 175, 80, 32),
        QStringLiteral("QPushButton{background-color:#FFFFFF;border:1px solid #1ED278;%1color:#1ED278;}"
                       "QPushButton::hover{background-color:#FFFFFF;border:1px solid #1ED278;%1color:#00FF80;}"
                       "QPushButton::pressed{background-color:#FFFFFF;border:1px solid #1ED278;%1color:#028B43;}")
            .arg(answer));
    auto *confirm = button(body, QStringLiteral("确定"), QRect(427, 175, 80, 32),
                           QStringLiteral("QPushButton{background-color:#1ED278;%1color:#FFFFFF;}"
                                          "QPushButton::hover{background-color:#28E687;%1color:#FFFFFF;}"
                                          "QPushButton::pressed{background-color:#1BB96A;%1color:#FFFFFF;}")
                               .arg(answer));
    // Cancel does not bring back the earlier folder: a choice has already been stored by
    // applyFolder when either button is clicked.
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    connect(confirm, &QPushButton::clicked, this, &QWidget::close);
    refreshLabel();
}

void FileSaveWidget::refreshLabel()
{
    const QString folder = qApp->property(kwo::appkey::LearningFilesPath).toString();
    QFont font = m_pathLabel->font();
    // Set by hand to match the label's style sheet, because font() need not reflect the sheet
    // before the widget has been polished, as during the constructor's call.
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    // A path of 400 pixels loses its end to an ellipsis, while one of exactly 355 still fits and
    // stays whole.
    const QString shown = metrics.horizontalAdvance(folder) > m_pathLabel->width()
                              ? metrics.elidedText(folder, Qt::ElideRight, m_pathLabel->width())
                              : folder;
    m_pathLabel->setText(shown);
    m_pathLabel->setToolTip(folder.toHtmlEscaped());
}

// An empty or unchanged folder writes nothing and emits nothing, but the label is still refreshed.
// The comparison is by text, so "/a/b" and "/a/b/" count as different folders.
bool FileSaveWidget::applyFolder(const QString &folder)
{
    const QString current = qApp->property(kwo::appkey::LearningFilesPath).toString();
    bool changed = false;
    if (!folder.isEmpty() && folder != current) {
        // The program's settings file was opened on Config.ini at start.
        AppSettings *settings = KWOProgramObjects::appSettings();
        qApp->setProperty(kwo::appkey::LearningFilesPath, folder);
        settings->setValue(QStringLiteral("filePath/path"), folder);
        changed = true;
    }
    refreshLabel();
    // Emitted last, so that a receiver reading the property or the label already finds the new
    // folder.
    if (changed)
        emit folderChanged(folder);
    return changed;
}

void FileSaveWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        // close() only schedules the deletion for the event loop, so this object still exists
        // while the call returns.
        return;
    }
    QWidget::keyPressEvent(event);
}

void FileSaveWidget::changeFolder()
{
    const QString current = qApp->property(kwo::appkey::LearningFilesPath).toString();
    // Blocks in its own event loop until the user decides. Links are not resolved, so the path is
    // stored the way the user picked it.
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("选择文件存储位置"), current,
                                                             QFileDialog::ShowDirsOnly
                                                                 | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    applyFolder(chosen);
}
