#include "SpecialCoursePanel.h"

#include "AChatListWidget.h"
#include "AChatOperateWidget.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

constexpr int kTabHeight = 69;
constexpr int kNoticeHeight = 48;

QPushButton *makeTab(const QString &text, const QString &style, QWidget *parent)
{
    auto *tab = new QPushButton(text, parent);
    tab->setCheckable(true);
    tab->setFixedHeight(kTabHeight);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setStyleSheet(style);
    return tab;
}

} // namespace

SpecialCoursePanel::SpecialCoursePanel(const SpecialCourseSkin &skin, QWidget *parent)
    : QWidget(parent)
{
    if (!skin.panelObjectName.isEmpty())
        setObjectName(skin.panelObjectName);
    setStyleSheet(skin.panelStyle);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTabBar(skin));

    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("background"));
    holder->setStyleSheet(skin.pageHolderStyle);
    m_pages = new QStackedLayout(holder);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->setSpacing(0);
    m_pages->addWidget(buildVideoPage(skin));
    m_pages->addWidget(buildDiscussionPage(skin));
    m_pages->setCurrentIndex(0);
    column->addWidget(holder);
}

SpecialCoursePanel::~SpecialCoursePanel() = default;

QWidget *SpecialCoursePanel::buildTabBar(const SpecialCourseSkin &skin)
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_videoTab = makeTab(QStringLiteral("视频交流"), skin.videoTabStyle, bar);
    m_chatTab = makeTab(QStringLiteral("讨论区"), skin.chatTabStyle, bar);
    m_tabGroup = new QButtonGroup(this);
    m_tabGroup->setExclusive(true);
    m_tabGroup->addButton(m_videoTab, 0);
    m_tabGroup->addButton(m_chatTab, 1);
    m_videoTab->setChecked(true);
    row->addWidget(m_videoTab);
    row->addWidget(m_chatTab);
    connect(m_videoTab, &QPushButton::clicked, this, &SpecialCoursePanel::videoBtnClicked);
    connect(m_chatTab, &QPushButton::clicked, this, &SpecialCoursePanel::chatBtnClicked);
    return bar;
}

QWidget *SpecialCoursePanel::buildVideoPage(const SpecialCourseSkin &skin)
{
    m_videoPage = new QWidget;
    m_videoPage->setObjectName(QStringLiteral("specialCours"));
    m_videoPage->setMouseTracking(true);
    m_videoPage->setAttribute(Qt::WA_StyledBackground, true);
    m_videoPage->setStyleSheet(skin.videoPageStyle);
    auto *column = new QVBoxLayout(m_videoPage);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    // The camera tile goes in front of the stretch, the teammates into the grid.
    column->addStretch();
    m_teammateGrid = new QGridLayout;
    m_teammateGrid->setContentsMargins(0, 0, 0, 0);
    m_teammateGrid->setSpacing(10);
    column->addLayout(m_teammateGrid);
    return m_videoPage;
}

QWidget *SpecialCoursePanel::buildDiscussionPage(const SpecialCourseSkin &skin)
{
    auto *page = new QWidget;
    page->setStyleSheet(QStringLiteral("QWidget{background-color:transparent;}"));
    page->setMouseTracking(true);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_chatBackground = new QWidget(page);
    m_chatBackground->setObjectName(QStringLiteral("chatBG"));
    m_chatBackground->setAttribute(Qt::WA_StyledBackground, true);
    m_chatBackground->setStyleSheet(skin.chatBackgroundStyle);
    auto *chatColumn = new QVBoxLayout(m_chatBackground);
    chatColumn->setContentsMargins(16, 16, 16, 16);
    chatColumn->setSpacing(0);
    m_chatList = new AChatListWidget(m_chatBackground);
    m_chatList->setListType(1);
    m_chatList->setMouseTracking(true);
    chatColumn->addWidget(m_chatList);
    column->addWidget(m_chatBackground);

    m_replayNotice = new QLabel(QStringLiteral("回放期间不能发言"), page);
    m_replayNotice->setTextFormat(Qt::PlainText);
    m_replayNotice->setFixedHeight(kNoticeHeight);
    m_replayNotice->setAlignment(Qt::AlignCenter);
    m_replayNotice->setStyleSheet(skin.replayNoticeStyle);
    m_replayNotice->hide();
    m_chatInput = new AChatOperateWidget(skin.inputBarTheme, page);
    if (skin.noticeAboveInputBar) {
        column->addWidget(m_replayNotice);
        column->addWidget(m_chatInput);
    } else {
        column->addWidget(m_chatInput);
        column->addWidget(m_replayNotice);
    }
    return page;
}

int SpecialCoursePanel::currentPage() const
{
    return m_pages->currentIndex();
}

void SpecialCoursePanel::videoBtnClicked()
{
    if (m_pages)
        m_pages->setCurrentIndex(0);
}

void SpecialCoursePanel::chatBtnClicked()
{
    if (m_pages)
        m_pages->setCurrentIndex(1);
}

void SpecialCoursePanel::setSpecialCourseStudentList(const QJsonArray &list)
{
    Q_UNUSED(list)
    m_chatInput->hide();
    m_replayNotice->show();
}

void SpecialCoursePanel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
