#pragma once

#include "group/SpecialCourseTileSkin.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

class AHighDefinitionIcon;
class QLabel;
class QStackedLayout;
class VideoUser;

// One teammate in the special-course panel: a round avatar with the name
// (a green ring while the member speaks), "待加入" while the tile is free, or
// "已离场" when the member has left. In a replay it shows an entry of the
// course's member list instead of a member. The member is never owned.
// NormalSpecialCourseTeammateWidget and SpecialCourseTeammateWidget are its
// two skins.
class SpecialCourseTeammateTile : public QWidget
{
    Q_OBJECT
public:
    enum Page { MemberPage = 0, FreePage = 1, LeftPage = 2 };
    // The volume from which the member counts as speaking.
    static constexpr int SpeakingVolume = 10;
    // Avatars larger than this on either side are not shown.
    static constexpr int MaxAvatarSide = 2048;

    ~SpecialCourseTeammateTile() override;

    // Binds a teammate or, with null, frees the tile; either way the avatar
    // goes back to the default picture.
    void setVideoUser(VideoUser *member);
    VideoUser *videoUser() const;
    // Shows an entry of a replay's member list ("studentName").
    void setStudentInfo(const QJsonObject &entry);
    bool hasListEntry() const { return m_listEntry; }
    void clearListEntry() { m_listEntry = false; }
    // The whole name shown (before it is cut to fit).
    QString studentName() const;
    // The member's or list entry's "qvzStudentId" as text; empty when free.
    QString studentId() const { return m_studentId; }
    // Shows the picture file as the avatar; false, and the avatar unchanged,
    // when it cannot be read or is too large.
    bool setAvatarFile(const QString &path);

    int page() const;
    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *avatarFrame() const { return m_avatarFrame; }
    AHighDefinitionIcon *avatar() const { return m_avatar; }
    int lastVolume() const { return m_lastVolume; }

public slots:
    void slotUserStateChanged(bool isOnline);
    void slotVolumeChanged(int volume, int volumeCount, int totalVolumeCount);

protected:
    SpecialCourseTeammateTile(const SpecialCourseTileSkin &skin, QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildMemberPage(const SpecialCourseTileSkin &skin);
    QLabel *makeStatusLabel(const QString &text, const QString &style);
    void setName(const QString &name);
    void elideName();
    void showPage(int page);
    void showDefaultAvatar();

    QStackedLayout *m_pages = nullptr;
    QLabel *m_avatarFrame = nullptr;
    AHighDefinitionIcon *m_avatar = nullptr;
    QLabel *m_nameLabel = nullptr;
    QPointer<VideoUser> m_member;
    int m_lastVolume = 0;
    bool m_listEntry = false;
    QString m_studentId;
    bool m_bindResetsVolume = false;
};
