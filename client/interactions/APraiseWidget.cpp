/*
 * Holds what the praise boards share: a stack of list, retry and loading pages, the thumb-up area,
 * the encourage line and the slide animations. A derived board calls buildListPage in its
 * constructor, then setPraiseData takes the server's data and showPraiseList reveals it. After a
 * failure showRetryPage offers a button, whose click shows the loading page and emits
 * sigRetryClicked; the fetching itself is left to the receiver. Counts from the thumb-up area are
 * passed on unchanged as sigPraiseCountAdd.
 */
#include "interactions/APraiseWidget.h"

#include "widgets/ALoadingWidget.h"
#include "interactions/APraiseEffectWidget.h"
#include "interactions/RewardPictures.h"
#include "common/AppPropertyKeys.h"

#include <trellis/AAutoHideScrollBar.h>
#include <trellis/AColorRadiusButton.h>
#include <trellis/AImageButton.h>

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

APraiseWidget::APraiseWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_pages(new QStackedWidget(this))
    , m_loading(new ALoadingWidget)
    , m_effect(new APraiseEffectWidget(this))
    , m_encourage(new QLabel(QStringLiteral("恭喜入榜，再接再厉哦"), this))
    , m_showAnimation(new QPropertyAnimation(this, "pos", this))
    , m_hideAnimation(new QPropertyAnimation(this, "pos", this))
{
    kwointeractions::ensureRewardPictures();
    setObjectName(QStringLiteral("praiseBoard"));
    // The text comes from the server's data; plain format shows any markup in it literally.
    m_encourage->setTextFormat(Qt::PlainText);
    m_showAnimation->setDuration(SlideMs);
    m_hideAnimation->setDuration(SlideMs);

    auto *retryPage = new QWidget;
    auto *retryColumn = new QVBoxLayout(retryPage);
    retryColumn->setContentsMargins(0, 0, 0, 0);
    retryColumn->setSpacing(20);
    auto *lost = new QLabel(QStringLiteral("神马情况，数据迷路了…"));
    lost->setStyleSheet(QStringLiteral("font-size: 15px;color: #333333;"));
    lost->setAlignment(Qt::AlignCenter);
    auto *retry = new AColorRadiusButton;
    retry->setFixedSize(88, 32);
    retry->setButtonColor(QColor("#00BE7B"));
    retry->setButtonText(QStringLiteral("重试"));
    retryColumn->addStretch();
    retryColumn->addWidget(lost, 0, Qt::AlignHCenter);
    retryColumn->addWidget(retry, 0, Qt::AlignHCenter);
    retryColumn->addStretch();

    auto *loadingPage = new QWidget;
    auto *loadingColumn = new QVBoxLayout(loadingPage);
    loadingColumn->addWidget(m_loading, 0, Qt::AlignCenter);

    // Retry and loading stand at 0 and 1 for now. They reach their Page values 1 and 2 only when
    // buildListPage inserts the list before them, so a board must call it before switching pages.
    m_pages->addWidget(retryPage);
    m_pages->addWidget(loadingPage);

    connect(retry, &AColorRadiusButton::buttonClicked, this, &APraiseWidget::onRetryClicked);
    connect(m_effect, &APraiseEffectWidget::sigPraiseCountAdd, this, &APraiseWidget::sigPraiseCountAdd);
}

QScrollArea *APraiseWidget::buildListPage(const QColor &scrollBarColour, int verticalSpacing)
{
    auto *scroll = new QScrollArea;
    scroll->setStyleSheet(QStringLiteral("border:0px;background:transparent;"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *bar = new AAutoHideScrollBar(Qt::Vertical, scroll);
    bar->setScrollBarColor(scrollBarColour);
    bar->setScrollBarHoverColor(scrollBarColour);
    bar->bind(scroll);

    m_listWidget = new QWidget;
    m_listWidget->setObjectName(QStringLiteral("praiseListWidget"));
    auto *column = new QVBoxLayout(m_listWidget);
    column->setContentsMargins(0, 0, 0, 0);
    m_nameGrid = new QGridLayout;
    m_nameGrid->setHorizontalSpacing(0);
    m_nameGrid->setVerticalSpacing(verticalSpacing);
    column->addLayout(m_nameGrid);
    // Takes the spare height, so that a few rows stay at the top instead of spreading over the
    // page.
    column->addStretch();
    scroll->setWidget(m_listWidget);

    m_pages->insertWidget(ListPage, scroll);
    // Inserting before the current page leaves that page, the retry page, current, so the list
    // must be selected explicitly.
    m_pages->setCurrentIndex(ListPage);
    return scroll;
}

AImageButton *APraiseWidget::buildCloseButton()
{
    m_closeButton = new AImageButton(QStringLiteral("imageDir:/interactWidget/praise/close"), this);
    m_closeButton->setObjectName(QStringLiteral("praiseClose"));
    m_closeButton->hide();
    // Bound to the button, so it does nothing once the button is gone.
    m_closeReveal = new QTimer(m_closeButton);
    m_closeReveal->setSingleShot(true);
    connect(m_closeReveal, &QTimer::timeout, m_closeButton, &QWidget::show);
    m_closeReveal->start(CloseRevealMs);
    return m_closeButton;
}

void APraiseWidget::setPraiseData(const QVariantMap &data)
{
    int interval = data.value(QStringLiteral("timeInterval")).toInt();
    // 300 becomes 1000 and 5000 stays. A missing or unreadable value is 0 and passes unchanged, as
    // does a negative one; the thumb-up area treats a negative one as 0, while the signal carries
    // it as it is.
    if (interval > 0 && interval < MinIntervalMs)
        interval = MinIntervalMs;
    m_effect->setPraiseInterval(interval);
    m_encourage->setText(data.value(QStringLiteral("encourage")).toString());
    emit sigPraiseInterval(interval);
}

void APraiseWidget::fillNameGrid(const QVariantMap &data, const char *cellClass,
                                 const std::function<QWidget *(const QString &, bool)> &makeCell)
{
    // No list page has been built yet, so there is no grid to fill.
    if (!m_listWidget)
        return;
    const QString ownId = qApp->property(kwo::appkey::QvzStudentId).toString();
    QVariantList entries = data.value(QStringLiteral("praiseStudentDtoList")).toList();
    if (entries.size() > MaxEntries) {
        qWarning() << "APraiseWidget::fillNameGrid"
                   << "shows the first" << MaxEntries << "of" << entries.size() << "entries";
        entries.erase(entries.begin() + MaxEntries, entries.end());
    }

    // The old cells leave the grid first (from its end), so that deleting
    // each one no longer searches the grid for it.
    QList<QWidget *> old;
    for (int i = m_nameGrid->count() - 1; i >= 0; --i) {
        QLayoutItem *item = m_nameGrid->takeAt(i);
        // takeAt removes only the layout item; the widget lives on as a child of the list widget
        // and must be deleted separately. inherits compares the meta-object's class name, so a
        // wrong cellClass would leave the old cells behind, outside the grid.
        if (item->widget() && item->widget()->inherits(cellClass))
            old.append(item->widget());
        delete item;
    }
    qDeleteAll(old);

    int index = 0;
    for (const QVariant &entry : qAsConst(entries)) {
        const QVariantMap student = entry.toMap();
        const QString id = student.value(QStringLiteral("qvzStudentId")).toString();
        // Only a real id marks the student's own entry; names may repeat.
        const bool isMe = !ownId.isEmpty() && id == ownId;
        // Fills row by row: the entry at index 5 goes to row 1, column 1.
        m_nameGrid->addWidget(makeCell(student.value(QStringLiteral("studentName")).toString(), isMe), index / 4,
                              index % 4);
        ++index;
    }
    // Fills up the first row with nameless cells so that all four columns are occupied: two
    // entries get two blanks, an empty list gets four, and four or more get none.
    for (; index < 4; ++index)
        m_nameGrid->addWidget(makeCell(QString(), false), 0, index);
}

// Does not change the page; the override in a board calls this and then selects the list page.
void APraiseWidget::showPraiseList()
{
    m_loading->stopLoading();
    // The praise button lies over the list's card, which the boards build
    // after it.
    m_effect->show();
    m_effect->raise();
    m_encourage->show();
}

void APraiseWidget::showRetryPage()
{
    m_pages->setCurrentIndex(RetryPage);
    // There is nothing to praise without a list; showPraiseList brings both parts back.
    m_effect->hide();
    m_encourage->hide();
}

void APraiseWidget::onRetryClicked()
{
    // The thumb-up area and the encourage line stay as showRetryPage left them until
    // showPraiseList runs.
    m_loading->startLoading();
    m_pages->setCurrentIndex(LoadingPage);
    emit sigRetryClicked();
}

void APraiseWidget::showWithAnimation()
{
    // A slide under way is re-aimed at the same place, not at where it stands now.
    const QPoint place = m_showAnimation->state() == QAbstractAnimation::Running ? m_showAnimation->endValue().toPoint()
                                                                                 : pos();
    m_hideAnimation->stop();
    m_showAnimation->stop();
    m_showAnimation->setStartValue(place + QPoint(0, height()));
    m_showAnimation->setEndValue(place);
    show();
    m_showAnimation->start();
}

// Moves the board down by its own height; it is neither hidden nor deleted at the end.
void APraiseWidget::hideWithAnimation()
{
    const QPoint place = pos();
    m_showAnimation->stop();
    m_hideAnimation->stop();
    m_hideAnimation->setStartValue(place);
    m_hideAnimation->setEndValue(place + QPoint(0, height()));
    m_hideAnimation->start();
}

void APraiseWidget::setThumbUpTotalCount(int total)
{
    if (m_effect)
        m_effect->setTotalCount(total);
}
