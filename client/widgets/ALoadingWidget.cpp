/*
 * Builds a fixed-height pill with a sprite and a label in a transparent frameless widget, and
 * forwards startLoading() and stopLoading() to the sprite.
 */
#include "widgets/ALoadingWidget.h"

#include "widgets/KitResources.h"
#include "widgets/SequenceFrames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

ALoadingWidget::ALoadingWidget(QWidget *parent)
    : QWidget(parent)
{
    kwowidgets::ensureKitPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet("background:transparent");

    auto *pill = new QWidget(this);
    // The radius of 23 px in the style is half of this height, which gives round ends; change the
    // two together.
    pill->setFixedHeight(46);
    pill->setAttribute(Qt::WA_StyledBackground);
    // The leading dot limits the style to plain QWidget objects, so the label inside does not get
    // the dark background too.
    pill->setStyleSheet(".QWidget{background: rgba(0, 0, 0, 0.42);border-radius: 23px}");
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(24, 8, 24, 8);
    row->setSpacing(12);

    m_frames = new kwowidgets::SequenceFrames(pill);
    m_frames->setFixedSize(30, 30);
    kwowidgets::SequenceFramesInfo info;
    info.path = "imageDir:/common/loading.png";
    info.columns = 20;
    info.rows = 1;
    info.duration = 1600;
    info.loopCount = -1;
    info.pixmap = new QPixmap(info.path);
    m_frames->setFramesInfo(info);

    m_label = new QLabel("加载中...", pill);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setStyleSheet("background:transparent;font-size: 15px;color: #FFFFFF;");
    row->addWidget(m_frames);
    row->addWidget(m_label);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Centre alignment keeps the pill at its own size instead of stretching it across the widget.
    layout->addWidget(pill, 0, Qt::AlignCenter);
}

void ALoadingWidget::startLoading()
{
    m_frames->start();
}

void ALoadingWidget::stopLoading()
{
    m_frames->stop();
}
