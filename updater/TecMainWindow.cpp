/*
 * Builds a borderless window around one fixed-width panel, with a progress bar above a read-only
 * text. The constructor makes all widgets once; later changes go through setDescribe for the text
 * and through the pointer from progressBar() for the bar. Each widget has a parent, so Qt deletes
 * it with the window and no destructor is needed.
 */
#include "updater/TecMainWindow.h"

#include <QProgressBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace updater {

TecMainWindow::TecMainWindow(QWidget *parent)
    : FramelessDialog(parent, Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MainWindowClass"));
    // The panel's minimum of 600 x 300 plus the layout's margins of 11 on each side: 600 + 22 =
    // 622 and 300 + 22 = 322.
    resize(622, 322);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("main_widget"));
    main->setMinimumSize(600, 300);
    main->setMaximumWidth(600);
    main->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(main);
    auto *inner = new QVBoxLayout(main);
    inner->setObjectName(QStringLiteral("verticalLayout"));
    inner->setSpacing(10);
    inner->setContentsMargins(30, 30, 30, 30);
    m_bar = new QProgressBar(main);
    m_bar->setObjectName(QStringLiteral("progress_bar"));
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    inner->addWidget(m_bar);
    m_describe = new QTextEdit(main);
    m_describe->setObjectName(QStringLiteral("describe"));
    m_describe->setReadOnly(true);
    m_describe->setAcceptRichText(false);
    m_describe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_describe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_describe->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    inner->addWidget(m_describe);

    // The selectors match the object names set above, so a renamed widget loses its style without
    // an error.
    setStyleSheet(
        QStringLiteral("QWidget#main_widget{background-color:#ffffff;border-radius:4px;}"
                       "QTextEdit#describe{background-color:#ffffff;font-size:13px;font-weight:400;border:none;}"
                       "QProgressBar#progress_bar{border:2px solid grey;border-radius:5px;}"
                       "QProgressBar#progress_bar::chunk{background-color:#05B8CC;width:20px;}"));
    addShadow(main);
    setWindowTitle(QStringLiteral("更新"));
}

void TecMainWindow::setDescribe(const QString &text)
{
    // Server text: shown as it is, never as markup.
    m_describe->setPlainText(text);
}

} // namespace updater
