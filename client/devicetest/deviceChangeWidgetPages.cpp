// The six pages of the device test, built once with the widget.
#include "devicetest/deviceChangeWidget.h"

#include "devicetest/VoiceProgressBar.h"
#include "devicetest/deviceComobox.h"
#include "devicetest/voiceProcessor.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

const char *const kTitleStyle = "font-size:15px;font-weight:500;color:rgba(34,34,34,1);";
const char *const kCaptionStyle = "font-size:13px;font-weight:400;color:rgba(34,34,34,1);";
const char *const kHintStyle = "font-size:15px;font-weight:400;color:rgba(153,153,153,1);";
const char *const kResultStyle = "font-size:15px;font-weight:400;color:rgba(33,33,33,1);";
// The radius of 16 is half the button height of 32 set in button(), which gives fully round ends.
// The other button styles share it, so height and radii change together.
const char *const kGreenStyle =
    "QPushButton{font-size:13px;font-weight:500;color:rgba(255,255,255,1);background:rgba(21,212,148,1);"
    "border-radius:16px;}QPushButton::hover{font-size:13px;font-weight:500;color:rgba(255,255,255,1);"
    "background-color:#019B65;border-radius:16px;}";
const char *const kStartStyle =
    "QPushButton{font-size:13px;font-weight:500;color:#FFFFFF;background:#15D494;border-radius:16px;}"
    "QPushButton::hover{font-size:13px;font-weight:500;color:#FFFFFF;background-color:#019B65;"
    "border-radius:16px;}";
const char *const kGreyStyle =
    "QPushButton{font-size:13px;font-weight:500;color:rgba(102,102,102,1);background:rgba(240,240,240,1);"
    "border-radius:16px;}QPushButton::hover{font-size:13px;font-weight:500;color:rgba(102,102,102,1);"
    "background:#E7E7E7;border-radius:16px;}";
// Without a selector these rules hold in every state, so buttons with this style do not change
// under the mouse.
const char *const kFlatGreyStyle =
    "font-size:13px;font-weight:500;color:rgba(102,102,102,1);background:rgba(240,240,240,1);border-radius:16px;";

// Places text at fixed pixels in its parent; no layout is involved, so a longer text is cut off
// unless the rectangle grows with it. Plain text format keeps Qt from reading markup into it. The
// parent owns the label.
QLabel *label(QWidget *parent, const QRect &geometry, const QString &text, const char *style,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool wrap = false)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    l->setText(text);
    l->setStyleSheet(QLatin1String(style));
    l->setAlignment(align);
    l->setWordWrap(wrap);
    return l;
}

QLabel *centred(QWidget *parent, const QRect &geometry, const QString &text, const char *style)
{
    // Aligned to the top, so a text that needs only one line stays at the upper edge of its
    // rectangle instead of moving to the middle.
    return label(parent, geometry, text, style, Qt::AlignHCenter | Qt::AlignTop, true);
}

QLabel *picture(QWidget *parent, const QRect &geometry, const QString &path)
{
    auto *l = new QLabel(parent);
    l->setGeometry(geometry);
    // A path that cannot be loaded gives an empty pixmap, and the label stays blank without any
    // error. Otherwise the picture is stretched to the rectangle, so its proportions should match.
    l->setPixmap(QPixmap(path));
    l->setScaledContents(true);
    return l;
}

QPushButton *button(QWidget *parent, int x, int y, const QString &text, const char *style)
{
    auto *b = new QPushButton(text, parent);
    // All buttons are 100 wide. On a page 436 wide, x = 168 centres a single one; a pair at 112
    // and 225 leaves 13 pixels between them and is centred to within a pixel.
    b->setGeometry(x, y, 100, 32);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QLatin1String(style));
    return b;
}

QWidget *page(QWidget *parent)
{
    auto *p = new QWidget(parent);
    // The same size as the stack in the constructor. The parent given here is temporary, as adding
    // the page to the stack makes the stack its owner.
    p->setFixedSize(436, 500);
    return p;
}

} // namespace

QWidget *deviceChangeWidget::buildStartPage()
{
    QWidget *p = page(this);
    auto *box = new QWidget(p);
    box->setGeometry(32, 30, 372, 279);
    // A plain QWidget draws a style sheet background only with this attribute. The .QWidget
    // selector matches that exact class, so the labels inside get no border of their own.
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral(".QWidget{background-color:#FFFFFF;border:1px solid rgba(204,204,204,1);}"));
    picture(box, QRect(130, 54, 90, 113), QStringLiteral(":/images/beginTest.png"));
    // As wide as the box less its margins: the hint reads on one line.
    centred(box, QRect(16, 178, 340, 42), QStringLiteral("准备好就点击下方\"开始测试\"按钮吧"), kHintStyle);
    QPushButton *start = button(p, 168, 370, QStringLiteral("开始测试"), kStartStyle);
    connect(start, &QPushButton::clicked, this, &deviceChangeWidget::onStart);
    return p;
}

QWidget *deviceChangeWidget::buildCameraPage()
{
    QWidget *p = page(this);
    label(p, QRect(32, 0, 300, 21), QStringLiteral("视频是否清晰？如果不清晰尝试切换设备"), kTitleStyle);
    label(p, QRect(32, 37, 52, 18), QStringLiteral("视频设备"), kCaptionStyle);
    // Stays empty until loadDevices fills it, which happens only once the camera has been allowed.
    // The same holds for the microphone's box.
    m_cameraBox = new deviceComobox(p);
    m_cameraBox->move(100, 37);
    connect(m_cameraBox, &deviceComobox::sendIdSignal, this, &deviceChangeWidget::slotCameraIndexChanged);

    // The preview is a native window of its own, alone in its holder.
    auto *holder = new QWidget(p);
    holder->setGeometry(32, 70, 372, 279);
    // startVideoTest passes this widget's handle to the bridge, so it has to exist before the
    // first camera check. It fills its holder completely.
    m_cameraView = new QWidget(holder);
    m_cameraView->setObjectName(QStringLiteral("cameraView"));
    m_cameraView->setGeometry(0, 0, 372, 279);
    m_cameraView->setAttribute(Qt::WA_StyledBackground);
    m_cameraView->setStyleSheet(
        QStringLiteral(".QWidget{background-color:#F5F5F5;border:1px solid rgba(204,204,204,1);}"));
    // Picture and hint are children of the preview itself, so their positions count from its
    // corner and not from the page's.
    picture(m_cameraView, QRect(150, 54, 90, 113), QStringLiteral(":/images/noCamera.png"));
    // Two lines broken after the comma, never inside a word.
    centred(m_cameraView, QRect(82, 178, 210, 42), QStringLiteral("暂未检测到视频设备,\n请检查设备连接情况"),
            kHintStyle);

    QPushButton *no = button(p, 112, 370, QStringLiteral("看不见"), kGreyStyle);
    QPushButton *yes = button(p, 225, 370, QStringLiteral("看得见"), kGreenStyle);
    // Passing this as context ends the connection together with the widget, so the lambda cannot
    // run on a deleted object.
    connect(no, &QPushButton::clicked, this, [this] { onCameraAnswer(false); });
    connect(yes, &QPushButton::clicked, this, [this] { onCameraAnswer(true); });
    return p;
}

QWidget *deviceChangeWidget::buildSpeakerPage()
{
    QWidget *p = page(this);
    label(p, QRect(32, 0, 400, 21), QStringLiteral("请点击\"播放\"按钮试听声音,如果听不清尝试切换设备"), kTitleStyle);
    label(p, QRect(32, 37, 52, 18), QStringLiteral("音频设备"), kCaptionStyle);
    m_speakerBox = new deviceComobox(p);
    m_speakerBox->move(110, 37);
    connect(m_speakerBox, &deviceComobox::sendIdSignal, this, &deviceChangeWidget::slotPlaybackIndexChanged);
    label(p, QRect(32, 86, 60, 20), QStringLiteral("调整音量"), kCaptionStyle);
    m_volume = new voiceProcessor(p);
    m_volume->move(106, 70);
    // Each volume the slider reports goes straight to the bridge, whether or not the sound is
    // playing.
    connect(m_volume, &voiceProcessor::clicked, this, &deviceChangeWidget::volumeChanged);

    // The play button covers 168 to 268 and so overlaps both answers, at 112 to 212 and 225 to
    // 325. Either it or the pair may be visible, never both.
    m_playBtn = button(p, 168, 370, QStringLiteral("播放音频"), kStartStyle);
    m_cannotHearBtn = button(p, 112, 370, QStringLiteral("听不见"), kGreyStyle);
    m_canHearBtn = button(p, 225, 370, QStringLiteral("听得见"), kGreenStyle);
    // Child widgets appear together with their page unless hidden explicitly, so the answers are
    // hidden here until the sound has been started.
    m_cannotHearBtn->hide();
    m_canHearBtn->hide();
    connect(m_playBtn, &QPushButton::clicked, this, &deviceChangeWidget::onPlay);
    // A second slot on the same click. Qt calls slots in the order they were connected, so onPlay
    // starts the sound and hides the play button before the answers take its place.
    connect(m_playBtn, &QPushButton::clicked, this, [this] {
        m_cannotHearBtn->show();
        m_canHearBtn->show();
    });
    connect(m_cannotHearBtn, &QPushButton::clicked, this, [this] { onSpeakerAnswer(false); });
    connect(m_canHearBtn, &QPushButton::clicked, this, [this] { onSpeakerAnswer(true); });
    return p;
}

QWidget *deviceChangeWidget::buildMicrophonePage()
{
    QWidget *p = page(this);
    // Two lines broken after the question, never inside a word, with a gap
    // above the device row.
    label(p, QRect(32, 0, 372, 44), QStringLiteral("请对着麦克风讲话,看着绿色音量条是否有波动?\n若无波动尝试切换设备"),
          kTitleStyle, Qt::AlignLeft | Qt::AlignTop, true);
    label(p, QRect(32, 56, 70, 18), QStringLiteral("麦克风设备"), kCaptionStyle);
    m_micBox = new deviceComobox(p);
    m_micBox->move(110, 56);
    // Connected while the box is still empty; loadDevices later blocks the box's signals while
    // filling it, so this slot is not called for that.
    connect(m_micBox, &deviceComobox::sendIdSignal, this, &deviceChangeWidget::slotMicIndexChanged);
    label(p, QRect(32, 95, 40, 20), QStringLiteral("麦克风"), kCaptionStyle);
    // Kept in a member because microphoneVolumeChanged writes to it without a check; the page has
    // to be built before a level arrives.
    m_levelBar = new VoiceProgressBar(p);
    m_levelBar->move(100, 100);

    QPushButton *no = button(p, 112, 370, QStringLiteral("无波动"), kFlatGreyStyle);
    QPushButton *yes = button(p, 225, 370, QStringLiteral("有波动"), kGreenStyle);
    connect(no, &QPushButton::clicked, this, [this] { onMicrophoneAnswer(false); });
    connect(yes, &QPushButton::clicked, this, [this] { onMicrophoneAnswer(true); });
    return p;
}

QWidget *deviceChangeWidget::buildSuccessPage()
{
    QWidget *p = page(this);
    // Centred on the page: (436 - 42) / 2 = 197. The rectangle has the picture's own size, so it
    // is not scaled.
    picture(p, QRect(197, 50, 42, 42), QStringLiteral(":/images/success.png"));
    label(p, QRect(110, 110, 300, 21), QStringLiteral("设备检测全部通过,快去听课吧~"), kResultStyle);
    QPushButton *go = button(p, 168, 170, QStringLiteral("去听课"), kGreenStyle);
    // The click is passed on as signalClosed, which the window connects to its close(). The tests
    // need no stop here, as the answer that led to this page has already stopped them or they were
    // not running.
    connect(go, &QPushButton::clicked, this, &deviceChangeWidget::signalClosed);
    return p;
}

QWidget *deviceChangeWidget::buildFailPage()
{
    QWidget *p = page(this);
    picture(p, QRect(197, 50, 42, 42), QStringLiteral(":/images/fail.png"));
    centred(p, QRect(70, 110, 300, 42), QStringLiteral("当前检测未通过,根据检测结果,可以更换设备或网络后重新检测哦~"),
            kResultStyle);
    // Leaving goes through signalClosed just as on the success page, and the stored results stay
    // as they are.
    QPushButton *leave = button(p, 112, 180, QStringLiteral("退出检测"), kFlatGreyStyle);
    QPushButton *again = button(p, 224, 180, QStringLiteral("重新检测"), kGreenStyle);
    connect(leave, &QPushButton::clicked, this, &deviceChangeWidget::signalClosed);
    // Only the first failed check is opened again. Its answer then decides how to go on, so checks
    // that follow it may be repeated too.
    connect(again, &QPushButton::clicked, this, &deviceChangeWidget::onTestAgain);
    return p;
}
