/*
 * Draws a translucent panel over the live view that shows one state at a time: loading, failed
 * with a retry button, no network, or ended. The constructor builds all the panels once through
 * buildForm and hides them; after that SetStatus alone chooses what is seen and starts or stops
 * the loading animation. A click on the retry button is passed on as signal_loading_failed_retry
 * and changes no state here.
 */
#include "pendra/LiveMask.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "pendra/SequenceFrames.h"

namespace pendra {

namespace {
constexpr int kSpriteColumns = 20;
constexpr int kSpriteRows = 1;
constexpr int kSpritePassMs = 1600;

// The # selectors match object names set in buildForm, so renaming a widget there drops its style.
// A radius of 21 is half the 42 px height of the loading panel and the retry button, which gives
// them fully round ends.
const char kStyle[] = R"(
#loading { background: rgba(108,117,106,150); border-radius: 21px; }
QLabel, QPushButton { font-family: "Microsoft YaHei"; font-weight: 400; color: #ffffff; }
#lb_loading_text { font-size: 20px; }
#lb_load_failed, #lb_un_network, #lb_live_ended { font-size: 22px; }
#btn_load_failed_retry { font-size: 18px; background: #00BE7B; border-radius: 21px; border: none; }
#btn_load_failed_retry:pressed { background: #038E5D; }
)";

QLabel *textLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // Keeps QLabel from detecting rich text, so markup characters show as they are.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *lineLabel(QWidget *parent, const char *name, const QString &text)
{
    QLabel *label = textLabel(parent, name, text);
    label->setFixedHeight(30);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Two equally expanding spacers hold the content in the middle. The row has no parent yet; the
// caller's addLayout takes it over.
QHBoxLayout *centred(const char *name, QWidget *content)
{
    auto *row = new QHBoxLayout;
    row->setObjectName(QString::fromLatin1(name));
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(content);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}
} // namespace

LiveMask::LiveMask(QWidget *parent)
    : QWidget(parent)
{
    // Comes first because it creates m_loading_frame and m_retry, which the lines below use.
    buildForm();
    // On Windows a translucent top-level window has to be frameless as well.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_frames = new SequenceFrames(m_loading_frame);
    m_frames->move(0, 0);
    m_frames->setFixedSize(20, 20);
    connect(m_retry, &QPushButton::clicked, this, &LiveMask::signal_loading_failed_retry);
    HideAll();
}

void LiveMask::buildForm()
{
    setObjectName(QStringLiteral("LiveMask"));
    resize(1196, 871);
    setWindowTitle(QStringLiteral("Form"));

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *main = new QWidget(this);
    main->setObjectName(QStringLiteral("main_window"));
    grid->addWidget(main, 0, 0);

    auto *outer = new QVBoxLayout(main);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    // The expanding spacers on all four sides keep the column centred. Hidden panels take no room
    // in a layout, so whichever panel is visible moves to the middle.
    outer->addItem(new QSpacerItem(20, 315, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *middle = new QHBoxLayout;
    middle->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->addLayout(middle);
    outer->addItem(new QSpacerItem(20, 314, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    middle->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    middle->addLayout(column);
    middle->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_loading = new QWidget(main);
    m_loading->setObjectName(QStringLiteral("loading"));
    m_loading->setAttribute(Qt::WA_StyledBackground);
    m_loading->setFixedSize(144, 42);
    m_loading_frame = textLabel(m_loading, "lb_loading_frame", QString());
    // The frame spans x 16 to 36; after a gap of 8 the text runs from 44 to 124 in the 144 px
    // panel.
    m_loading_frame->setGeometry(16, 12, 20, 20);
    QLabel *loadingText = textLabel(m_loading, "lb_loading_text", QStringLiteral("加载中..."));
    loadingText->setGeometry(44, 7, 80, 28);
    column->addLayout(centred("horizontalLayout_2", m_loading));

    m_load_failed = lineLabel(main, "lb_load_failed", QStringLiteral("加载失败"));
    column->addWidget(m_load_failed);
    m_retry = new QPushButton(QStringLiteral("重试"), main);
    m_retry->setObjectName(QStringLiteral("btn_load_failed_retry"));
    m_retry->setFixedSize(125, 42);
    column->addLayout(centred("horizontalLayout", m_retry));
    m_un_network = lineLabel(main, "lb_un_network", QStringLiteral("网络未连接，请检查网络设置"));
    column->addWidget(m_un_network);
    m_live_ended = lineLabel(main, "lb_live_ended", QStringLiteral("直播已结束"));
    column->addWidget(m_live_ended);

    setStyleSheet(QString::fromUtf8(kStyle));
}

void LiveMask::HideAll()
{
    // The casts give the braced list a single element type, without which the loop does not
    // compile.
    for (QWidget *panel : {m_loading, static_cast<QWidget *>(m_load_failed), static_cast<QWidget *>(m_retry),
                           static_cast<QWidget *>(m_un_network), static_cast<QWidget *>(m_live_ended)})
        panel->hide();
}

void LiveMask::SetStatus(int status)
{
    // Clearing first means that each case only has to show its own panels, and that the animation
    // runs in status 1 alone.
    HideAll();
    m_frames->Stop();
    switch (status) {
    case 0:
        hide();
        break;
    case 1:
        show();
        m_loading->show();
        m_frames->Start(QString::fromLatin1(kLoadingSprite), kSpriteColumns, kSpriteRows, kSpritePassMs, true);
        break;
    case 2:
        show();
        m_load_failed->show();
        m_retry->show();
        break;
    case 3:
        show();
        m_un_network->show();
        break;
    case 4:
        show();
        m_live_ended->show();
        break;
    // An unknown status leaves no panel showing, but the mask itself stays visible or hidden as it
    // was.
    default:
        break;
    }
}

} // namespace pendra
