/*
 * Draws a loading badge from an inner rounded panel holding an animated sprite and a label. The
 * constructor builds the form first, then styles it and starts the sprite; setText() later resizes
 * the whole badge around the label.
 */
#include "widgets/Loading.h"

#include "widgets/KitResources.h"
#include "widgets/SequenceFramesMain.h"

#include <QCoreApplication>
#include <QLabel>

namespace kwowidgets {

Loading::Loading(QWidget *parent)
    : QWidget(parent)
{
    // Comes before setFrames(), which loads a picture.
    ensureKitPictures();
    setupForm();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    main_widget->setAttribute(Qt::WA_TranslucentBackground);
    lb_loading->setAttribute(Qt::WA_TranslucentBackground);
    // The label's own sheet wins over the one set on the badge, so the text is white, while font
    // family and size still come from there.
    lb_loading->setStyleSheet("color:#ffffff");

    m_frames = new SequenceFramesMain(main_widget);
    m_frames->move(25, 10);
    m_frames->setFixedSize(30, 30);
    m_frames->setFrames(":/images/frames/loading.png", 20, 1, 1600, true);
    m_frames->show();
}

void Loading::setupForm()
{
    if (objectName().isEmpty())
        setObjectName("Loading");
    resize(180, 70);
    // The selectors use the object names set below; a renamed widget loses its style.
    setStyleSheet("QWidget#main_widget\n{\n\tbackground-color:rgba(255,255,255,150);\n\tborder-radius: 25px;\n}\n\n"
                  "QLabel#lb_loading\n{\n\tfont-family: Microsoft YaHei;\n\tfont-size: 15px;\n\tcolor: #222222;\n}");
    main_widget = new QWidget(this);
    main_widget->setObjectName("main_widget");
    main_widget->setGeometry(10, 10, 160, 50);
    main_widget->setMinimumSize(160, 50);
    main_widget->setMaximumSize(QWIDGETSIZE_MAX, 50);
    lb_loading = new QLabel(main_widget);
    lb_loading->setTextFormat(Qt::PlainText);
    lb_loading->setObjectName("lb_loading");
    lb_loading->setGeometry(65, 10, 57, 30);
    lb_loading->setMinimumSize(0, 30);
    lb_loading->setMaximumSize(QWIDGETSIZE_MAX, 30);
    setWindowTitle(QCoreApplication::translate("Loading", "Loading"));
    lb_loading->setText(QCoreApplication::translate("Loading", "加载中..."));
    QMetaObject::connectSlotsByName(this);
}

void Loading::setText(const QString &text)
{
    lb_loading->setText(text);
    lb_loading->adjustSize();
    // 123 is the badge's width beyond the label: a label 57 wide gives 180, the size setupForm()
    // starts with, and a panel of 160 after the 10 pixel border on each side.
    const QSize badge(lb_loading->width() + 123, height());
    resize(badge);
    setFixedSize(badge);
    main_widget->move(10, 10);
    main_widget->resize(badge - QSize(20, 20));
    m_frames->move(25, 10);
    lb_loading->move(65, 10);
}

} // namespace kwowidgets
