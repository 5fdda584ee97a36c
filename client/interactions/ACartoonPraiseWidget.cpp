/*
 * Stacks four layers in one grid cell of the board: a gradient panel, the content column, the
 * controls and a falling-flowers overlay. The base class supplies the pages, the animations and
 * the name data, and this class arranges and styles them. Two routes lead to the flowers: the end
 * of the slide-in when the list page is already current, and a list that replaces the loading
 * page. Both end in startFlowers(), whose flag lets just the first one through. When the hide
 * animation ends the board deletes itself, so it must live on the heap and its owner must not keep
 * a plain pointer to it.
 */
#include "interactions/ACartoonPraiseWidget.h"

#include "interactions/APraiseEffectWidget.h"
#include "interactions/APraiseItemWidget.h"
#include "widgets/AScatterFlowers.h"

#include <trellis/ABorderLabel.h>
#include <trellis/AImageButton.h>
#include <trellis/AUIHelper.h>

#include <QGridLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

ACartoonPraiseWidget::ACartoonPraiseWidget(QWidget *parent)
    : APraiseWidget(parent)
    , m_flowers(new AScatterFlowers(this))
{
    AUIHelper::loadCssFile(this, QStringLiteral("qssDir:/interact/praiseCartoon.qss"));
    buildListPage(QColor(255, 209, 92, 255), 14);
    AImageButton *close = buildCloseButton();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    auto *back = new QVBoxLayout;
    back->setContentsMargins(16, 40, 16, 16);
    back->setSpacing(16);
    // Keeps the panel clear of the close button, which sits in another layer with the same top
    // margin of 40. With a button 40 high, the button spans 40 to 80 and the panel begins at 40 +
    // 16 + 40 = 96. The size hint is used because nothing has been laid out yet.
    back->addSpacing(16 + close->sizeHint().height());
    auto *panel = new QWidget(this);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The leading dot limits the rule to plain QWidget objects, so subclasses placed inside would
    // not take on the gradient.
    panel->setStyleSheet(QStringLiteral(".QWidget{background: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, "
                                        "stop:0 #ACEBFF, stop:0.3246 #FFFFFF, stop:1.0 #FFFBF0);border-radius:28px;}"));
    back->addWidget(panel, 1);
    grid->addLayout(back, 0, 0);

    auto *content = new QVBoxLayout;
    content->setSpacing(9);
    content->addWidget(new ABorderLabel(QStringLiteral("imageDir:/interactWidget/praise/biaoyangbang.png"), true, this),
                       0, Qt::AlignHCenter);
    m_encourageArea = new QWidget(this);
    auto *encourageColumn = new QVBoxLayout(m_encourageArea);
    encourageColumn->setContentsMargins(0, 0, 0, 0);
    encourageLabel()->setFixedHeight(40);
    encourageLabel()->setAlignment(Qt::AlignCenter);
    encourageLabel()->setStyleSheet(
        QStringLiteral("background: #FFFFFF;border-radius:20px;padding:6px 20px 6px 20px;"
                       "color: #FF8002;text-align: center;font-weight: 600;font-size: 20px;"));
    // Adding the label to this layout also makes it a child of m_encourageArea, whose height
    // showEvent() then fixes.
    encourageColumn->addWidget(encourageLabel());
    content->addWidget(m_encourageArea, 0, Qt::AlignHCenter);
    auto *pageBox = new QVBoxLayout;
    pageBox->setContentsMargins(75, 12, 75, 53);
    pageBox->addWidget(pages());
    // The pages are older than the card: they go over it, or the card hides
    // the names.
    pages()->raise();
    content->addLayout(pageBox, 1);
    grid->addLayout(content, 0, 0);

    auto *controls = new QVBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    auto *topBar = new QHBoxLayout;
    topBar->setContentsMargins(16, 40, 16, 0);
    topBar->addStretch();
    topBar->addWidget(close);
    controls->addLayout(topBar);
    controls->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 27);
    bottom->addStretch();
    bottom->addWidget(praiseEffect());
    controls->addLayout(bottom);
    grid->addLayout(controls, 0, 0);

    // The overlay covers the whole cell and is raised when it starts; without this attribute it
    // would swallow the clicks meant for the close button.
    m_flowers->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_flowers->setDuration(FlowerFallMs);
    grid->addWidget(m_flowers, 0, 0);
    // The effect plays at most once per board.
    connect(m_flowers, &AScatterFlowers::finished, m_flowers, &QObject::deleteLater);

    connect(close, &AImageButton::clicked, this, &APraiseWidget::hideWithAnimation);
    connect(showAnimation(), &QPropertyAnimation::finished, this, &ACartoonPraiseWidget::onAppearFinished);
    connect(hideAnimation(), &QPropertyAnimation::finished, this, &QObject::deleteLater);
}

void ACartoonPraiseWidget::setPraiseData(const QVariantMap &data)
{
    APraiseWidget::setPraiseData(data);
    // The lambda builds one cell for a name and is called by fillNameGrid(). Cells are parented to
    // the list widget, which therefore owns and deletes them.
    fillNameGrid(data, "APraiseItemWidget", [this](const QString &name, bool isMe) {
        auto *cell = new APraiseItemWidget(listWidget());
        cell->setName(name);
        if (isMe)
            cell->setIsMe(true);
        return cell;
    });
}

void ACartoonPraiseWidget::showPraiseList()
{
    // The loading page has to be tested before the switch below, since afterwards the index is
    // ListPage and a late list could no longer be told from one already shown.
    APraiseWidget::showPraiseList();
    // A retried list that arrives while loading: the list is on screen now.
    if (pages()->currentIndex() == LoadingPage)
        startFlowers();
    pages()->setCurrentIndex(ListPage);
}

void ACartoonPraiseWidget::onAppearFinished()
{
    // While the list is still loading nothing starts here; showPraiseList() then starts the
    // flowers when the list comes.
    if (pages()->currentIndex() == ListPage)
        startFlowers();
}

void ACartoonPraiseWidget::startFlowers()
{
    // m_flowers turns null once the finished effect has been deleted, and the flag covers the time
    // before that, so repeated calls do nothing.
    if (!m_flowers || m_flowersStarted)
        return;
    m_flowersStarted = true;
    m_flowers->raise();
    m_flowers->startScatterFlowers();
}

void ACartoonPraiseWidget::showEvent(QShowEvent *event)
{
    APraiseWidget::showEvent(event);
    // A fixed height of 40, taken from the label, keeps the area's place in the column even if the
    // label is hidden, so the names below do not jump.
    m_encourageArea->setFixedHeight(encourageLabel()->height());
}
