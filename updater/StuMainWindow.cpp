/*
 * Builds the frameless window that shows the update's progress: a title line and a thin bar over a
 * background picture. The widgets have fixed positions and are owned through their parents, so
 * none is deleted by hand. setPercent moves the bar and the title together, while the close button
 * only passes the wish on through closeRequested.
 */
#include "updater/StuMainWindow.h"

#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace updater {

namespace {

// The selectors find their widgets by object name, so the names set in the constructor must match
// these.
const char kStyle[] = "QWidget#main_widget{background-color:#ffffff;}"
                      "QWidget#top_widget{background-image:url(:/stu/image/stu/bk.png);}"
                      "QPushButton#btn_close{border:none;background-image:url(:/stu/image/stu/close.png);}"
                      "QPushButton#btn_min{border:none;background-image:url(:/stu/image/stu/min.png);}"
                      "QLabel#label_b_title{color:#ffffff;font-size:8px;}"
                      "QProgressBar#percent{background:rgba(255,255,255,0.34);border-radius:2px;}"
                      "QProgressBar#percent::chunk{background:#FFFF8C;border-radius:2px;}";

} // namespace

StuMainWindow::StuMainWindow(QWidget *parent)
    : FramelessDialog(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("StuMainWindow"));
    resize(690, 488);
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("main_widget"));
    main->setGeometry(15, 15, 657, 459);
    auto *top = new QWidget(main);
    top->setObjectName(QStringLiteral("top_widget"));
    top->setGeometry(0, 0, 658, 459);
    top->setAttribute(Qt::WA_StyledBackground);
    auto *close = new QPushButton(top);
    close->setObjectName(QStringLiteral("btn_close"));
    close->setGeometry(634, 8, 16, 16);
    auto *min = new QPushButton(top);
    min->setObjectName(QStringLiteral("btn_min"));
    min->setGeometry(610, 8, 16, 16);
    m_title = new QLabel(QStringLiteral("正在更新"), top);
    m_title->setObjectName(QStringLiteral("label_b_title"));
    m_title->setGeometry(88, 369, 481, 24);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A widget's own style sheet wins over the window's, so the title is drawn at 15px and not at
    // the 8px of kStyle.
    m_title->setStyleSheet(QStringLiteral("color:#ffffff;font-size:15px;"));
    m_percent = new QProgressBar(top);
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setGeometry(88, 405, 480, 6);
    m_percent->setValue(10);
    m_percent->setTextVisible(false);

    addShadow(main);
    setWindowTitle(QStringLiteral("更新版本"));
    setStyleSheet(QString::fromUtf8(kStyle));
    setWindowIcon(QIcon(QStringLiteral(":/ico/image/ico/kwo.ico")));
    // Hidden explicitly, so showing the window does not bring the button back; its click stays
    // connected.
    min->hide();
    connect(min, &QPushButton::clicked, this, &StuMainWindow::onBtnMinClicked);
    connect(close, &QPushButton::clicked, this, &StuMainWindow::onBtnCloseClicked);
}

// For 42 the title ends in "42%". QProgressBar ignores a value outside its range, 0 to 100 by
// default, but the title would still show it. repaint draws at once instead of waiting for the
// event loop.
void StuMainWindow::setPercent(int percent)
{
    m_percent->setValue(percent);
    m_title->setText(QStringLiteral("%1 %2%").arg(QStringLiteral("正在更新")).arg(percent));
    repaint();
}

void StuMainWindow::onBtnMinClicked()
{
    showMinimized();
}

void StuMainWindow::onBtnCloseClicked()
{
    emit closeRequested();
}

} // namespace updater
