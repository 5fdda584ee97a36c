/*
 * Shows one teammate as a stack of three pages: avatar with name, waiting, and left. setVideoUser
 * binds a live member, whose signals then drive the page and the speaking ring, while
 * setStudentInfo fills the same labels from a JSON entry without any signals. Both go back to the
 * default avatar first, so a picture from setAvatarFile has to be set after them. The whole name
 * is kept beside the shown one, so that it can be cut anew whenever the width changes.
 */
#include "group/SpecialCourseTeammateTile.h"

#include "group/MemberPicture.h"

#include "trellis/AHighDefinitionIcon.h"
#include "group/GroupResources.h"
#include "lesson/VideoUser.h"

#include <QDebug>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QStackedLayout>

namespace {

// Property of the name label that holds the uncut name; the label's text may be the shortened one.
const char *const kOriginalData = "originalData";
const QString kDefaultPhoto = QStringLiteral(":/images/defaultPhoto.png");
// Behind page 1 while the tile is free; never seen.
const QString kPlaceholderName = QStringLiteral("同学");
const QString kQuietFrame = QStringLiteral(".QLabel{background-color:transparent;border:none;}");
const QString kSpeakingFrame = QStringLiteral(
    ".QLabel{background-color:transparent;border:3px solid #1ED278;border-radius:23px;}");

} // namespace

SpecialCourseTeammateTile::SpecialCourseTeammateTile(const SpecialCourseTileSkin &skin, QWidget *parent)
    : QWidget(parent)
    , m_bindResetsVolume(skin.bindResetsVolume)
{
    kwogroup::ensureGroupPictures();
    // The style sheet paints the tile's own background.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(skin.teammateStyle);
    m_pages = new QStackedLayout(this);
    // The pages are added in the order of the Page enum (0 member, 1 free, 2 left), because its
    // values serve as stack indexes.
    m_pages->addWidget(buildMemberPage(skin));
    m_pages->addWidget(makeStatusLabel(QStringLiteral("待加入"), skin.statusStyle));
    m_pages->addWidget(makeStatusLabel(QStringLiteral("已离场"), skin.statusStyle));
    m_pages->setCurrentIndex(FreePage);
    setName(kPlaceholderName);
}

SpecialCourseTeammateTile::~SpecialCourseTeammateTile() = default;

QWidget *SpecialCourseTeammateTile::buildMemberPage(const SpecialCourseTileSkin &skin)
{
    // Created without a parent; adding it to m_pages hands it to the tile.
    auto *page = new QWidget;
    page->setStyleSheet(QStringLiteral("QWidget{background-color:transparent;}"));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(skin.memberPageMargins);
    row->setSpacing(7);

    m_avatarFrame = new QLabel(page);
    m_avatarFrame->setFixedSize(skin.avatarFrameSide, skin.avatarFrameSide);
    m_avatarFrame->setStyleSheet(kQuietFrame);
    m_avatar = new AHighDefinitionIcon(m_avatarFrame);
    m_avatar->setFixedSize(skin.avatarSide, skin.avatarSide);
    // Centres the avatar in its frame and leaves room for the 3px ring: 56 - 50 and 46 - 40 both
    // leave 6, so 3 on each side.
    m_avatar->move(3, 3);
    showDefaultAvatar();

    m_nameLabel = new QLabel(page);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setFixedHeight(21);
    m_nameLabel->setAlignment(Qt::AlignCenter);
    m_nameLabel->setStyleSheet(skin.nameStyle);

    row->addWidget(m_avatarFrame, 0, Qt::AlignCenter);
    row->addWidget(m_nameLabel, 0, Qt::AlignCenter);
    row->addStretch();
    return page;
}

QLabel *SpecialCourseTeammateTile::makeStatusLabel(const QString &text, const QString &style)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

void SpecialCourseTeammateTile::showDefaultAvatar()
{
    // Half the width makes the picture round: 25 for a 50 pixel avatar, 20 for a 40 pixel one.
    m_avatar->setIconInfo(kDefaultPhoto, m_avatar->size(), m_avatar->width() / 2);
}

bool SpecialCourseTeammateTile::setAvatarFile(const QString &path)
{
    QImageReader reader(path);
    // The size is asked for without decoding the picture, so an oversized file is turned down
    // before it takes up memory. A side of 2048 still passes, 2049 does not; an unreadable file
    // gives an invalid size.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxAvatarSide || size.height() > MaxAvatarSide) {
        qDebug() << "SpecialCourseTeammateTile::setAvatarFile picture not shown, size" << size;
        return false;
    }
    return m_avatar->setIconInfo(path, m_avatar->size(), m_avatar->width() / 2);
}

void SpecialCourseTeammateTile::setVideoUser(VideoUser *member)
{
    qDebug() << QStringLiteral("%1::setVideoUser").arg(QLatin1String(metaObject()->className()))
             << (member ? member->getId() : QStringLiteral("null"));
    // Dropping the old connections first keeps a former member from changing this tile, and
    // binding the same member again from doubling its signals. When called from destroyed, the
    // QPointer is already null and this is skipped.
    if (m_member)
        disconnect(m_member, nullptr, this, nullptr);
    // Volume and ring are reset together or not at all, since slotVolumeChanged changes the ring
    // only on a crossing. Were the volume alone set to 0 under a green ring, a report of 5 would
    // not remove it. Without the reset, a remembered 20 followed by 5 still does.
    if (m_bindResetsVolume) {
        // The ring goes with the volume it stood for.
        m_lastVolume = 0;
        m_avatarFrame->setStyleSheet(kQuietFrame);
    }
    showDefaultAvatar();
    if (member) {
        connect(member, &VideoUser::signalVolumeChanged, this, &SpecialCourseTeammateTile::slotVolumeChanged);
        connect(member, &VideoUser::signalUserStateChanged, this, &SpecialCourseTeammateTile::slotUserStateChanged);
        // A member that goes away frees its tile.
        connect(member, &QObject::destroyed, this, [this] { setVideoUser(nullptr); });
        setName(member->getInfo().value(QStringLiteral("studentName")).toString());
        m_studentId = kwogroup::MemberPicture::idText(
            member->getInfo().value(QStringLiteral("qvzStudentId")).toVariant());
        // A member who is already offline when bound goes straight to the left page, not the free
        // one.
        showPage(member->isOnline() ? MemberPage : LeftPage);
    } else {
        m_studentId.clear();
        setName(kPlaceholderName);
        showPage(FreePage);
    }
    m_member = member;
}

void SpecialCourseTeammateTile::setStudentInfo(const QJsonObject &entry)
{
    showDefaultAvatar();
    setName(entry.value(QStringLiteral("studentName")).toString());
    m_studentId = kwogroup::MemberPicture::idText(entry.value(QStringLiteral("qvzStudentId")).toVariant());
    // Stays set until clearListEntry() is called; binding or freeing a member does not touch it.
    m_listEntry = true;
    showPage(MemberPage);
}

QString SpecialCourseTeammateTile::studentName() const
{
    return m_nameLabel->property(kOriginalData).toString();
}

int SpecialCourseTeammateTile::page() const
{
    return m_pages->currentIndex();
}

void SpecialCourseTeammateTile::setName(const QString &name)
{
    // Stored before elideName(), which reads the name back through studentName().
    m_nameLabel->setProperty(kOriginalData, name);
    elideName();
}

void SpecialCourseTeammateTile::elideName()
{
    // The measuring font is set to 18 pixels to agree with the font-size in the skins' nameStyle;
    // a change there is needed here too.
    QFont font = m_nameLabel->font();
    font.setPixelSize(18);
    // 15 is the row's two side margins of 4 plus the spacing of 7. A tile 160 wide with a 56 frame
    // leaves 89 pixels for the name; a tile too narrow gives a negative value, which qMax turns
    // into 0.
    const int room = width() - m_avatarFrame->width() - 15;
    m_nameLabel->setText(QFontMetrics(font).elidedText(studentName(), Qt::ElideRight, qMax(room, 0)));
}

void SpecialCourseTeammateTile::showPage(int page)
{
    if (m_pages->currentIndex() == page)
        return;
    m_pages->setCurrentIndex(page);
    setUpdatesEnabled(true);
    update();
}

void SpecialCourseTeammateTile::slotUserStateChanged(bool isOnline)
{
    // Without a bound member the current page stays, so a free tile never turns into a left one.
    if (m_member)
        showPage(isOnline ? MemberPage : LeftPage);
}

void SpecialCourseTeammateTile::slotVolumeChanged(int volume, int volumeCount, int totalVolumeCount)
{
    Q_UNUSED(volumeCount)
    Q_UNUSED(totalVolumeCount)
    if (!m_member || !m_member->isOnline())
        return;
    showPage(MemberPage);
    // The style sheet is touched only when the volume crosses 10: 4 to 12 draws the ring, 12 to 15
    // does nothing, 15 to 9 removes it.
    if (volume >= SpeakingVolume && m_lastVolume < SpeakingVolume)
        m_avatarFrame->setStyleSheet(kSpeakingFrame);
    else if (volume < SpeakingVolume && m_lastVolume >= SpeakingVolume)
        m_avatarFrame->setStyleSheet(kQuietFrame);
    m_lastVolume = volume;
}

void SpecialCourseTeammateTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cuts again from the whole name, so a wider tile gets back letters lost earlier.
    elideName();
}

VideoUser *SpecialCourseTeammateTile::videoUser() const
{
    return m_member;
}
