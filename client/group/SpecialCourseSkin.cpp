/*
 * Fills the two looks of the side panel, each built from scratch and returned by value. A skin
 * carries style sheet texts, a theme number and notice placement for the input bar, and two
 * function pointers that create the tiles. Through those pointers the panel gets tiles of the
 * matching look without naming their classes. The style sheets reach their widgets by object name
 * or class name, so a selector here and the name on the widget must change together.
 */
#include "group/SpecialCourseSkin.h"

#include "group/NormalSpecialCourseCameraWidget.h"
#include "group/NormalSpecialCourseTeammateWidget.h"
#include "group/SpecialCourseCameraWidget.h"
#include "group/SpecialCourseTeammateWidget.h"

namespace {

// A cartoon tab: its own picture, brighter text when checked, rounded top.
QString cartoonTab(const QString &picture, const QString &checkedPicture)
{
    // The three-argument arg() fills the markers in one pass, and %1, the folder, lands in both
    // rules. For the chat tab the plain rule ends in specialCourse/chatBtn.png and the checked one
    // in specialCourse/chatBtnPress.png.
    const QString folder = QStringLiteral("imageDir:/interactWidget/specialCourse/");
    return QStringLiteral("QPushButton{background:transparent;border-image:url(%1%2);font-size:18px;color:#4CFFFFFF;"
                          "border:none;border-top-left-radius:16px;border-top-right-radius:16px;"
                          "border-bottom-left-radius:0px;border-bottom-right-radius:0px;}"
                          "QPushButton::checked{border-image:url(%1%3);color:#FFFFFF;}")
        .arg(folder, picture, checkedPicture);
}

} // namespace

SpecialCourseSkin SpecialCourseSkin::normal()
{
    SpecialCourseSkin skin;
    // Must equal the name after QWidget# in panelStyle below, or the white background matches
    // nothing.
    skin.panelObjectName = QStringLiteral("normalSpecialCourseWidget");
    skin.panelStyle = QStringLiteral("QWidget#normalSpecialCourseWidget{background:#FFFFFF;border:none;}");
    skin.videoTabStyle = QStringLiteral(
        "QPushButton{background:#E9E9E9;font-size:18px;color:#CCCCCC;border:none;}"
        "QPushButton::checked{background:#FFFFFF;font-size:18px;color:#333333;border:none;}");
    // Copies the finished text, so it has to come after videoTabStyle is set.
    skin.chatTabStyle = skin.videoTabStyle;
    skin.pageHolderStyle = QStringLiteral("QWidget#background{background-color:#FFFFFF;border:none;}");
    skin.videoPageStyle = QStringLiteral("QWidget#specialCours{background:#FFFFFF;}");
    skin.chatBackgroundStyle = QStringLiteral("QWidget#chatBG{background-color:white;border:none;}");
    skin.replayNoticeStyle = QStringLiteral("background: #F5F5F5;border-radius: 24px;font-size: 14px;color: #CCCCCC;");
    skin.inputBarTheme = 2;
    skin.noticeAboveInputBar = true;
    // The lambda captures nothing, which is what lets it convert to a plain function pointer. The
    // return type is spelled out because the deduced one would be the derived class and would not
    // fit the pointer's type.
    skin.makeCameraTile = [](QWidget *parent) -> SpecialCourseCameraTile * {
        return new NormalSpecialCourseCameraWidget(parent);
    };
    skin.makeTeammateTile = [](QWidget *parent) -> SpecialCourseTeammateTile * {
        return new NormalSpecialCourseTeammateWidget(parent);
    };
    return skin;
}

SpecialCourseSkin SpecialCourseSkin::cartoon()
{
    SpecialCourseSkin skin;
    // No object name is set for this skin, so the sheet selects by class. The leading dot matches
    // exactly SpecialCourseWidget and not its subclasses.
    skin.panelStyle = QStringLiteral(".SpecialCourseWidget{background-color:transparent;}");
    skin.videoTabStyle = cartoonTab(QStringLiteral("specialCourseBtn.png"),
                                    QStringLiteral("specialCourseBtnPress.png"));
    skin.chatTabStyle = cartoonTab(QStringLiteral("chatBtn.png"), QStringLiteral("chatBtnPress.png"));
    // With the dot the rule applies to plain QWidget objects and leaves subclasses such as labels
    // and buttons alone.
    skin.pageHolderStyle = QStringLiteral(".QWidget{background-color:transparent;}");
    skin.videoPageStyle = QStringLiteral(
        "QWidget#specialCours{border-image:url(imageDir:/interactWidget/specialCourse/specialCourseBackground.png)}");
    skin.chatBackgroundStyle = QStringLiteral(
        "QWidget#chatBG{border-image:url(imageDir:/interactWidget/specialCourse/chatBackground.png)}");
    skin.replayNoticeStyle = QStringLiteral("background: rgba(255, 255, 255, 0.15);border-radius: 24px;"
                                            "font-size: 14px;color: rgba(255, 255, 255, 0.5);");
    skin.inputBarTheme = 1;
    skin.noticeAboveInputBar = false;
    skin.makeCameraTile = [](QWidget *parent) -> SpecialCourseCameraTile * {
        return new SpecialCourseCameraWidget(parent);
    };
    skin.makeTeammateTile = [](QWidget *parent) -> SpecialCourseTeammateTile * {
        return new SpecialCourseTeammateWidget(parent);
    };
    return skin;
}
