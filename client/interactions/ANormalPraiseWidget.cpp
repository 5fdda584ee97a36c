/*
 * Lays out one look of the praise board on top of the parts that APraiseWidget owns: the pages,
 * the encourage line, the thumb-up area and the close button. The constructor places them over a
 * banner; setPraiseData then fills the names and showPraiseList brings the list page forward. On
 * each show and resize fitBanner measures the texts again, because a narrower board wraps the
 * encourage line onto more lines.
 */
#include "interactions/ANormalPraiseWidget.h"

#include "interactions/ANormalPraiseItemWidget.h"
#include "interactions/APraiseEffectWidget.h"

#include <trellis/ABorderLabel.h>
#include <trellis/AImageButton.h>
#include <trellis/AUIHelper.h>

#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

ANormalPraiseWidget::ANormalPraiseWidget(QWidget *parent)
    : APraiseWidget(parent)
{
    AUIHelper::loadCssFile(this, QStringLiteral("qssDir:/interact/praiseNormal.qss"));
    // Builds the list widget that setPraiseData later uses as the parent of its cells, and puts
    // the list at page 0.
    buildListPage(QColor(232, 232, 232, 255), 4);
    AImageButton *close = buildCloseButton();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // The banner spans the board's width at the top, so that the title and
    // the encourage line, placed from the board's left edge, stand on it.
    m_banner = new ABorderLabel(QStringLiteral("imageDir:/interactWidget/praise/praiseBG.png"), false, this);
    // Ignored keeps the picture's own width from setting a minimum width for the board; fitBanner
    // sets the height.
    m_banner->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    grid->addWidget(m_banner, 0, 0, Qt::AlignTop);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(24, 34, 24, 24);
    content->setSpacing(0);
    m_title = new QLabel(QStringLiteral("表扬榜"), this);
    m_title->setStyleSheet(QStringLiteral("font-size: 42px;font-weight: 500;color: #FFFFFF;padding-left:34px"));
    content->addWidget(m_title);
    content->addSpacing(6);
    m_encourageArea = new QWidget(this);
    auto *encourageColumn = new QVBoxLayout(m_encourageArea);
    encourageColumn->setContentsMargins(0, 0, 0, 0);
    encourageLabel()->setWordWrap(true);
    encourageLabel()->setStyleSheet(QStringLiteral("font-size: 17px;color: #FFFFFF;padding-left:42px"));
    encourageColumn->addWidget(encourageLabel());
    content->addWidget(m_encourageArea);
    content->addSpacing(40);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widgetRadius"));
    panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector limits the white background and the round corners to the panel, so its child
    // widgets do not inherit them.
    panel->setStyleSheet(QStringLiteral("QWidget#widgetRadius{background: #FFFFFF;border-radius:10px;}"));
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(54, 60, 54, 60);
    panelColumn->addWidget(pages());
    content->addWidget(panel, 1);
    // Banner, content and controls share cell 0,0 on purpose: they overlap instead of taking a row
    // each.
    grid->addLayout(content, 0, 0);

    auto *controls = new QVBoxLayout;
    controls->setContentsMargins(24, 24, 24, 24);
    controls->addWidget(close, 0, Qt::AlignRight);
    controls->addStretch();
    controls->addWidget(praiseEffect(), 0, Qt::AlignRight);
    controls->addSpacing(24);
    grid->addLayout(controls, 0, 0);

    // The click comes from a child of the board, so deletion waits for the event loop instead of
    // destroying the button inside its own signal.
    connect(close, &AImageButton::clicked, this, &QObject::deleteLater);
}

void ANormalPraiseWidget::setPraiseData(const QVariantMap &data)
{
    APraiseWidget::setPraiseData(data);
    // The class name must match the type the lambda creates: fillNameGrid finds the old cells to
    // delete by that name.
    fillNameGrid(data, "ANormalPraiseItemWidget", [this](const QString &name, bool isMe) {
        auto *cell = new ANormalPraiseItemWidget(listWidget());
        cell->setName(name);
        if (isMe)
            cell->setHighlight(true);
        return cell;
    });
}

void ANormalPraiseWidget::showPraiseList()
{
    APraiseWidget::showPraiseList();
    pages()->setCurrentIndex(ListPage);
}

void ANormalPraiseWidget::showEvent(QShowEvent *event)
{
    APraiseWidget::showEvent(event);
    fitBanner();
}

void ANormalPraiseWidget::resizeEvent(QResizeEvent *event)
{
    APraiseWidget::resizeEvent(event);
    fitBanner();
}

void ANormalPraiseWidget::fitBanner()
{
    // The content's margins: 24 px at the sides, 34 px above the title,
    // 6 px between the title and the encourage line.
    constexpr int sideMargins = 2 * 24;
    // These repeat the margins and the spacing set in the constructor and must change with them.
    constexpr int top = 34;
    constexpr int gap = 6;
    // The panel starts 40 px below the encourage line, so a banner sized by the text ends 20 px
    // above it.
    constexpr int below = 20;
    int lines = 0;
    // isHidden tells an explicit hide, as by showRetryPage, even while the board itself is not on
    // screen. A hidden line counts 0 here, and its area keeps the last height set.
    if (!encourageLabel()->isHidden()) {
        const int width = qMax(0, this->width() - sideMargins);
        lines = encourageLabel()->heightForWidth(width);
        // A negative result means that the label has no height for a given width; its size hint
        // serves instead.
        if (lines < 0)
            lines = encourageLabel()->sizeHint().height();
        m_encourageArea->setFixedHeight(lines);
    }
    const int picture = m_banner->pixmap().height();
    const int needed = top + m_title->sizeHint().height() + gap + lines + below;
    // A title of 56 px and 48 px of text need 34 + 56 + 6 + 48 + 20 = 164 px; a picture of 120 px
    // is then stretched to 164, while one of 200 px keeps its height.
    m_banner->setFixedHeight(qMax(picture, needed));
}
