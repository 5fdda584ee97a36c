/*
 * Leads the student through two rating pages, lecturer first and tutor second, and then a page of
 * thanks. While the lecturer is rated, the tutor page shows only as a half-transparent card driven
 * by m_tween; finishing the first page moves that card to the centre, where the real page replaces
 * it. Finishing the second emits both results together. setEvaluationInfo must fill the pages
 * first, and it starts downloads for missing photos that arrive later through
 * slotDownloadFinished. resizeEvent keeps layers, card and close button in place.
 */
#include "interactions/EvaluationWidget.h"

#include "common/AppProperty.h"
#include "widgets/AToastWidget.h"
#include "interactions/RewardPictures.h"
#include "interactions/TeacherEvaluationWidget.h"
#include "interactions/TweenedAnimation.h"

#include <trellis/AUIHelper.h>
#include "common/AppPropertyKeys.h"
#include <common/FileNameSanitizer.h>
#include <kwonetwork/KWONetworkCenter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QSize kPageSize(636, 418);
// The card's first place, meant for the 1424 by 800 dialog the constructor asks for; resizeEvent
// works out a new one for the real size.
const QRect kTweenStart(775, 268, 509, 341);

} // namespace

EvaluationWidget::EvaluationWidget(QWidget *parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
    , m_tutorLayer(new QWidget(m_content))
    , m_lecturerLayer(new QWidget(m_content))
    , m_tween(new TweenedAnimation(m_tutorLayer))
    , m_geometry(new QPropertyAnimation(m_tween, "geometry", this))
    , m_finishPage(buildFinishPage())
    , m_close(new QPushButton(this))
{
    kwointeractions::ensureRewardPictures();
    IKWONetworkCenter *centre = KWONetworkCenter::getInstance();
    m_resOperator = centre->getIKWOResOperator();
    m_resOperatorObject = m_resOperator->getObject();
    // The operator's signal is not tied to one request, so slotDownloadFinished has to pick out
    // the photos of this dialog.
    connect(m_resOperatorObject, SIGNAL(signalDownloadFinished(bool, QJsonObject)), this,
            SLOT(slotDownloadFinished(bool, QJsonObject)));

    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("EvaluationWidget{border-image:url(imageDir:/TeacherEvaluation/evaluationBackground.png);"
                       "border-radius:8px;}"));
    m_content->setAttribute(Qt::WA_TranslucentBackground);

    // The real tutor page stays hidden until the transition has ended; up to then m_tween is what
    // the student sees of it.
    m_tutorPage = new TeacherEvaluationWidget(m_tutorLayer);
    m_tutorPage->hide();
    m_tutorPage->move(kTweenStart.topLeft());
    m_tween->setGeometry(kTweenStart);
    m_geometry->setDuration(TransitionMs);
    m_geometry->setStartValue(kTweenStart);

    // Made without a parent: adding it to the layout below gives it to the lecturer layer.
    m_lecturerPage = new TeacherEvaluationWidget;
    auto *lecturerColumn = new QVBoxLayout(m_lecturerLayer);
    lecturerColumn->addWidget(m_lecturerPage, 0, Qt::AlignCenter);
    // Both layers fill the same area, so the lecturer's must lie on top for its page to cover the
    // card.
    m_lecturerLayer->raise();

    m_close->setObjectName(QStringLiteral("evaluationClose"));
    m_close->setFixedSize(24, 24);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(
        QStringLiteral("QPushButton{border:none;border-image:url(imageDir:/TeacherEvaluation/close.png);}"));
    m_close->raise();

    connect(m_lecturerPage, &TeacherEvaluationWidget::signalTeacherEvaluationFinished, this,
            &EvaluationWidget::slotLecturerEvaluationFinished);
    connect(m_tutorPage, &TeacherEvaluationWidget::signalTeacherEvaluationFinished, this,
            &EvaluationWidget::slotTutorEvaluationFinished);
    for (TeacherEvaluationWidget *page : {m_lecturerPage.data(), m_tutorPage.data()})
        connect(page, &TeacherEvaluationWidget::signalShowToast, this, &EvaluationWidget::showToast);
    connect(m_close, &QPushButton::clicked, this, &EvaluationWidget::slotEvaluationFinished);
    // The real page takes over at the spot where the card came to rest. Hiding the card also tells
    // resizeEvent to stop placing it.
    connect(m_tween, &TweenedAnimation::finished, this, [this] {
        m_lecturerLayer->hide();
        m_tutorPage->move(m_tween->pos());
        m_tutorPage->show();
        m_tween->hide();
    });

    resize(1424, 800);
}

QWidget *EvaluationWidget::buildFinishPage()
{
    auto *page = new QWidget(this);
    page->setAttribute(Qt::WA_TranslucentBackground);
    page->hide();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("evaluationFinishPanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setFixedSize(400, 366);
    // Selecting by object name keeps the picture off the label and the button inside the panel.
    panel->setStyleSheet(QStringLiteral("QWidget#evaluationFinishPanel{border-image:url(imageDir:/TeacherEvaluation/"
                                        "evaluationFinish.png);}"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(40, 173, 40, 20);
    column->setSpacing(43);
    auto *done = new QLabel(QStringLiteral("提交成功！"));
    done->setFixedHeight(38);
    done->setStyleSheet(QStringLiteral("font-size:32px;color:#333333;"));
    auto *ok = new QPushButton(QStringLiteral("好的"));
    ok->setFixedSize(240, 70);
    ok->setCursor(Qt::PointingHandCursor);
    ok->setStyleSheet(
        QStringLiteral("QPushButton{border:none;color:#FFFFFF;font-size:32px;border-radius:35px;"
                       "background:qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FB6940, stop:1 #FB9A40);}"));
    column->addWidget(done, 0, Qt::AlignHCenter);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    auto *centre = new QVBoxLayout(page);
    centre->addWidget(panel, 0, Qt::AlignCenter);
    // Closes the whole dialog, not just this page.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    return page;
}

QString EvaluationWidget::photoPath(const QString &teacherId, const QString &teacherName)
{
    // Only the first folder of the search path is used. With none set the path is empty, and
    // setEvaluationInfo then neither shows nor downloads a photo.
    const QString folder = QDir::searchPaths(QStringLiteral("pictureDir")).value(0);
    if (folder.isEmpty())
        return QString();
    // Ids and names come from the server: one safe file-name component.
    return folder + QLatin1Char('/')
           + kwo::FileNameSanitizer::component(QStringLiteral("teacher") + teacherId + teacherName)
           + QStringLiteral(".png");
}

void EvaluationWidget::setEvaluationInfo(const QJsonObject &info)
{
    struct Side
    {
        TeacherEvaluationWidget *page;
        bool lecturer;
        const char *idProperty, *nameProperty, *head, *tags, *question;
    };
    // The order counts: index 0 is the lecturer and 1 the tutor, both here and in m_photoPaths,
    // and slotDownloadFinished picks its entry by the same rule.
    const Side sides[2] = {
        {m_lecturerPage, true, kwo::appkey::TeacherId, kwo::appkey::TeacherName, "teacherHead", "teacherTagList",
         "恭喜下课啦！老师讲的怎么样？"},
        {m_tutorPage, false, kwo::appkey::TutorId, kwo::appkey::TutorName, "tutorHead", "tutorTagList",
         "对学习师的服务满意吗？"},
    };
    for (int i = 0; i < 2; ++i) {
        const Side &side = sides[i];
        QJsonObject page{{"teacherName", kwo::AppProperty::text(side.nameProperty)},
                         {"tipContents", QString::fromUtf8(side.question)},
                         {"lecturer", side.lecturer},
                         {"teacherTagList", info.value(QLatin1String(side.tags)).toArray()}};
        const QString head = info.value(QLatin1String(side.head)).toString();
        // Without a photo address from the server the path stays empty, which also makes
        // slotDownloadFinished turn away a late photo for that side.
        m_photoPaths[i] = head.isEmpty() ? QString()
                                         : photoPath(kwo::AppProperty::text(side.idProperty),
                                                     kwo::AppProperty::text(side.nameProperty));
        if (!m_photoPaths[i].isEmpty()) {
            // The page gets the path even when the file is not there yet; slotDownloadFinished
            // sets the photo again once it has arrived. A file already present is used without a
            // download.
            page.insert(QStringLiteral("teacherIcon"), m_photoPaths[i]);
            if (!QFile::exists(m_photoPaths[i]))
                m_resOperator->startDownload(QJsonObject{
                    {"url", head}, {"dest", m_photoPaths[i]}, {"evaluation", true}, {"lecturer", side.lecturer}});
        }
        side.page->setTeacherInfo(page);
    }
    // The tutor page peeks out half-transparent at the lower right.
    m_tween->setTargetWidget(m_tutorPage);
    // Goes back to the current start value, which resizeEvent may have moved away from
    // kTweenStart.
    m_tween->setGeometry(m_geometry->startValue().toRect());
    m_tween->setWidgetOpacity(0.5);
}

// In a layer of 1424 by 800 this gives x = 394 and y = 191 for the 636 by 418 page.
QRect EvaluationWidget::centredPageRect() const
{
    return QRect((m_lecturerLayer->width() - kPageSize.width()) / 2,
                 (m_lecturerLayer->height() - kPageSize.height()) / 2, kPageSize.width(), kPageSize.height());
}

void EvaluationWidget::slotLecturerEvaluationFinished()
{
    m_lecturerLayer->hide();
    // Worked out only now, because the dialog may have been resized since it was built.
    m_geometry->setEndValue(centredPageRect());
    m_geometry->start();
    // Position and opacity are two animations of equal length started together, so the card is
    // fully opaque as it reaches the centre. The finished signal of m_tween then brings in the
    // real page.
    m_tween->setDuration(TransitionMs);
    m_tween->setStartValue(0.5);
    m_tween->setEndValue(1.0);
    m_tween->start();
}

QString EvaluationWidget::dotValue() const
{
    const QJsonObject value{{"courseId", kwo::AppProperty::text(kwo::appkey::CourseId)},
                            {"diyLessonId", kwo::AppProperty::text(kwo::appkey::DiyLessonId)},
                            {"teacherId", kwo::AppProperty::text(kwo::appkey::TeacherId)},
                            {"tutorId", kwo::AppProperty::text(kwo::appkey::TutorId)},
                            {"qvzStudentId", kwo::AppProperty::text(kwo::appkey::QvzStudentId)}};
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

// Only hands the results over, lecturer first; the dialog stays open, and showFinishPage is a
// separate call.
void EvaluationWidget::slotTutorEvaluationFinished()
{
    emit sglAddDot(QStringLiteral("KWOZXJSDZXZB_162"), dotValue());
    if (m_lecturerPage && m_tutorPage)
        emit signalSaveEvaluation(QJsonArray{m_lecturerPage->evaluationResult(), m_tutorPage->evaluationResult()});
}

// Reached from the close button at any stage, so the ratings are not sent from here.
void EvaluationWidget::slotEvaluationFinished()
{
    emit sglAddDot(QStringLiteral("KWOZXJSDZXZB_163"), dotValue());
    close();
}

void EvaluationWidget::showFinishPage()
{
    m_content->hide();
    // The finish page lies outside m_content, so it can show while both rating layers are hidden.
    // The close button is raised after it to stay reachable.
    m_finishPage->show();
    m_finishPage->raise();
    m_close->raise();
    // Bound to the dialog: nothing happens once it is gone.
    QTimer::singleShot(m_finishCloseMs, this, &QWidget::close);
}

void EvaluationWidget::slotDownloadFinished(bool succeed, QJsonObject info)
{
    // Failed downloads and those without the "evaluation" mark that setEvaluationInfo puts into
    // its requests are passed over.
    if (!succeed || !info.contains(QStringLiteral("evaluation")) || !m_lecturerPage || !m_tutorPage)
        return;
    const bool lecturer = info.value(QStringLiteral("lecturer")).toBool();
    const QString dest = info.value(QStringLiteral("dest")).toString();
    // Only the photo this dialog asked for goes onto its page.
    if (dest.isEmpty() || dest != m_photoPaths[lecturer ? 0 : 1])
        return;
    (lecturer ? m_lecturerPage : m_tutorPage)->setTeacherPhoto(dest);
}

void EvaluationWidget::showToast(const QString &text)
{
    AToastWidget::showOver(this, text);
}

void EvaluationWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect all = rect();
    m_content->setGeometry(all);
    m_finishPage->setGeometry(all);
    m_tutorLayer->setGeometry(all);
    m_lecturerLayer->setGeometry(all);

    // In mid-transition only the goal moves to the new centre; placing the card here would work
    // against the animation.
    if (m_geometry->state() == QAbstractAnimation::Running) {
        m_geometry->setEndValue(centredPageRect());
    } else if (m_lecturerPage) {
        const int layerWidth = m_lecturerLayer->width();
        const int pageWidth = m_lecturerPage->width();
        const int pageHeight = m_lecturerPage->height();
        // For a 636 by 418 page in a 1424 by 800 layer and a card of 509 by 341, pageTop is 191, x
        // is 394 + 636 - 254 = 776 and y is 191 + 418 - 341 = 268. In a layer 900 wide the first
        // term of x would be 514, so the right edge limits it to 391.
        const int pageTop = (m_lecturerLayer->height() - pageHeight) / 2;
        // The card peeks out at the page's lower right, but never past the
        // dialog's right edge: in a narrow classroom it would be cut there.
        const int x = qMin((layerWidth - pageWidth) / 2 + pageWidth - m_tween->width() / 2,
                           layerWidth - m_tween->width());
        int y = pageTop + pageHeight - m_tween->height();
        if (pageHeight != kPageSize.height())
            y -= 34;
        // Placed also while the dialog is not on screen yet: it gets its size
        // before it is shown, and the card's first place is for a wide one.
        if (x >= 0 && y >= 0 && !m_tween->isHidden()) {
            const QRect card(x, y, m_tween->width(), m_tween->height());
            m_tween->setGeometry(card);
            // The transition has to start from where the card now stands, or it would jump at the
            // first step.
            m_geometry->setStartValue(card);
        }
    }
    // Also done while the page is hidden; the end of the transition then moves it to the card's
    // place.
    if (m_tutorPage)
        m_tutorPage->move((m_tutorLayer->width() - m_tutorPage->width()) / 2,
                          (m_tutorLayer->height() - m_tutorPage->height()) / 2);
    // 24 pixels from the right edge and from the top inset: at width 1424 without an inset the
    // button stands at 1376, 24. setTopInset repeats this formula, so change both together.
    m_close->move(width() - 24 - m_close->width(), m_topInset + 24);
}

void EvaluationWidget::setTopInset(int inset)
{
    // A negative inset counts as none, which keeps the button from sliding up beyond its margin.
    m_topInset = qMax(0, inset);
    m_close->move(width() - 24 - m_close->width(), m_topInset + 24);
}

void EvaluationWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    AUIHelper::paintStyleBackground(this);
}
