/*
 * Builds and runs an evaluation card: a photo, three level buttons, and below them a panel with
 * tags, comment and submit button that stays closed until a level is chosen. setTeacherInfo fills
 * in the teacher and sorts the tags into one row per level. Clicks on tags and levels update
 * m_records and the submit button; the first level click also opens the panel, animated for a
 * lecturer and at once otherwise. Submitting only emits a signal; evaluationResult puts the answer
 * together from the widgets, m_chosen and m_records.
 */
#include "interactions/TeacherEvaluationWidget.h"

#include "common/AppPropertyKeys.h"
#include "interactions/RewardPictures.h"
#include "interactions/TweenedAnimation.h"

#include <trellis/ABaseStyleWidget.h>
#include <trellis/AHighDefinitionIcon.h>
#include <trellis/AUIHelper.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Indexed by level - 1, so level 1 is perfect and level 3 is bad.
const char *const kLevelPictures[3] = {"perfect", "ordinary", "bad"};

QString placeholder(const QString &word)
{
    return QStringLiteral("告诉老师，激励我们做的更好（%1填）").arg(word);
}

} // namespace

TeacherEvaluationWidget::TeacherEvaluationWidget(QWidget *parent)
    : QWidget(parent)
{
    // Has to precede the building, since the style sheets below name imageDir: pictures that this
    // call makes reachable.
    kwointeractions::ensureRewardPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(636, 418);
    // Set before buildCard(), which reads this property for the question's font and names no
    // family when it is empty.
    setProperty("kwostudentCustom", AUIHelper::loadFontFamilyFromFiles(QStringLiteral("./kwostudentCustom.TTF")));

    // The photo stands over the card's top edge.
    m_card = buildCard();
    m_card->setParent(this);
    m_card->move(0, 64);
    QWidget *photo = buildPhoto();
    photo->setParent(this);
    // Centred at x = 254. The lower 64 pixels of the photo overlap the card, so it must be raised
    // above it.
    photo->move((636 - 128) / 2, 0);
    photo->raise();
}

QWidget *TeacherEvaluationWidget::buildPhoto()
{
    auto *stack = new QWidget;
    stack->setFixedSize(128, 128);
    auto *grid = new QGridLayout(stack);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *disc = new QLabel;
    disc->setStyleSheet(QStringLiteral("QLabel{background-color:#C4C4C4;border-radius:64px;}"));
    m_photo = new AHighDefinitionIcon;
    m_photo->setFixedSize(128, 128);
    m_photo->setIconInfo(QStringLiteral(":/images/defaultPhoto.png"), m_photo->size(), m_photo->width() / 2);
    m_role = new QLabel;
    m_role->setTextFormat(Qt::PlainText);
    m_role->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_role->setStyleSheet(QStringLiteral("color:#FFFFFF;font-size:20px;font-family:\"FZLanTingYuanS-L-GB\";"
                                         "padding-top:99px;"
                                         "border-image:url(imageDir:/TeacherEvaluation/teahcerNameShade.png);"));
    // All three share one grid cell and lie on top of each other in the order added: grey disc,
    // photo, role shade.
    grid->addWidget(disc, 0, 0);
    grid->addWidget(m_photo, 0, 0);
    grid->addWidget(m_role, 0, 0);
    return stack;
}

QWidget *TeacherEvaluationWidget::buildCard()
{
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("evaluationCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setFixedWidth(636);
    card->setMinimumHeight(354);
    card->setStyleSheet(QStringLiteral("QWidget#evaluationCard{background:qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                       "stop:0 #FFFFFF, stop:1 #FFF6DE);border-radius:32px;}"));
    auto *column = new QVBoxLayout(card);
    // Side margins of 40 leave 636 - 80 = 556, the width of the tag rows and the comment, and
    // exactly that of the level row: 3 x 172 + 2 x 20.
    column->setContentsMargins(40, 72, 40, 20);
    column->setSpacing(16);

    m_name = new QLabel;
    m_name->setTextFormat(Qt::PlainText);
    m_name->setMinimumSize(73, 28);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setStyleSheet(QStringLiteral("font-size:24px;color:#333333;"));
    m_question = new QLabel;
    m_question->setTextFormat(Qt::PlainText);
    m_question->setFixedSize(449, 38);
    m_question->setAlignment(Qt::AlignCenter);
    const QString family = property("kwostudentCustom").toString();
    m_question->setStyleSheet(
        QStringLiteral("font-size:32px;color:#333333;%1")
            .arg(family.isEmpty() ? QString() : QStringLiteral("font-family:\"%1\";").arg(family)));

    auto *levelRow = new QHBoxLayout;
    levelRow->setSpacing(20);
    m_levels = new QButtonGroup(this);
    m_levels->setExclusive(true);
    // Levels count from 1 to 3, as group id for levelButton() and as property for the click
    // handlers; row and record indexes are level - 1.
    for (int level = 1; level <= 3; ++level) {
        auto *button = new QPushButton;
        button->setCheckable(true);
        button->setFixedSize(172, 72);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("evaluationType", level);
        const QString name = QString::fromLatin1(kLevelPictures[level - 1]);
        button->setStyleSheet(
            QStringLiteral("QPushButton{border:none;border-image:url(imageDir:/TeacherEvaluation/%1.png);}"
                           "QPushButton:checked{border-image:url(imageDir:/TeacherEvaluation/%1Checked.png);}")
                .arg(name));
        m_levels->addButton(button, level);
        levelRow->addWidget(button);
    }

    auto *top = new QVBoxLayout;
    top->setSpacing(20);
    top->addWidget(m_name, 0, Qt::AlignHCenter);
    top->addWidget(m_question, 0, Qt::AlignHCenter);
    top->addLayout(levelRow);
    column->addLayout(top);
    column->addStretch();

    m_container = new ABaseStyleWidget;
    m_container->setFixedWidth(556);
    m_container->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *containerGrid = new QGridLayout(m_container);
    containerGrid->setContentsMargins(0, 0, 0, 0);
    m_details = new QWidget;
    // Stays hidden while a lecturer's panel grows; m_fade then plays in the same grid cell, and
    // m_details itself appears when the fade ends.
    m_details->hide();
    auto *details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(16);
    m_tagRows = new QStackedWidget;
    m_tagRows->setFixedSize(556, 35);
    for (int level = 1; level <= 3; ++level) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        m_tagRows->addWidget(row);
    }
    m_comment = new QTextEdit;
    m_comment->setAcceptRichText(false);
    m_comment->setFixedSize(556, 43);
    m_comment->setPlaceholderText(placeholder(QStringLiteral("选")));
    // The text colour goes through the palette, not the style sheet: a style
    // sheet colour would paint the placeholder as dark as typed text.
    m_comment->setStyleSheet(QStringLiteral("QTextEdit{font-size:16px;background:#FFFFFF;"
                                            "border:1px solid #EEEEEE;border-radius:8px;}"));
    QPalette palette = m_comment->palette();
    palette.setColor(QPalette::Text, QColor("#333333"));
    palette.setColor(QPalette::PlaceholderText, QColor("#CCCCCC"));
    m_comment->setPalette(palette);
    m_submit = new QPushButton(QStringLiteral("完成"));
    m_submit->setFixedSize(68, 29);
    m_submit->setEnabled(false);
    m_submit->setCursor(Qt::PointingHandCursor);
    m_submit->setStyleSheet(QStringLiteral("QPushButton{color:#FFFFFF;background:#FF8A00;border-radius:14px;}"
                                           "QPushButton:disabled{background:#CCCCCC;}"));
    details->addWidget(m_tagRows, 0, Qt::AlignHCenter);
    details->addWidget(m_comment, 0, Qt::AlignHCenter);
    details->addStretch();
    details->addWidget(m_submit, 0, Qt::AlignHCenter);
    m_fade = new TweenedAnimation;
    m_fade->setFixedHeight(143);
    m_fade->hide();
    containerGrid->addWidget(m_details, 0, 0);
    containerGrid->addWidget(m_fade, 0, 0);
    column->addWidget(m_container, 0, Qt::AlignHCenter);

    m_sizeAnimation = new QPropertyAnimation(m_container, "widgetFixedSize", this);
    m_sizeAnimation->setEasingCurve(QEasingCurve::Linear);
    m_sizeAnimation->setDuration(300);
    // The end height of 143 holds the whole panel: 35 + 16 + 43 + 16 + 29 = 139 for tags, comment,
    // button and the gaps between them.
    m_sizeAnimation->setStartValue(QSize(556, 0));
    m_sizeAnimation->setEndValue(QSize(556, 143));
    m_container->setFixedHeight(0);

    connect(m_levels, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &TeacherEvaluationWidget::showEvaluationContents);
    connect(m_comment, &QTextEdit::textChanged, this, &TeacherEvaluationWidget::textEditChanged);
    connect(m_submit, &QPushButton::clicked, this, &TeacherEvaluationWidget::signalTeacherEvaluationFinished);
    connect(m_sizeAnimation, &QPropertyAnimation::valueChanged, this, &TeacherEvaluationWidget::valueChanged);
    // The fade waits for the panel to reach its full height, so the contents are not squeezed
    // while it grows.
    connect(m_sizeAnimation, &QPropertyAnimation::finished, this, [this] {
        m_fade->setTargetWidget(m_details);
        m_fade->setDuration(300);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fade->show();
        m_fade->start();
    });
    connect(m_fade, &TweenedAnimation::finished, this, [this] {
        m_details->show();
        m_fade->hide();
    });
    return card;
}

// Checks the required fields before changing anything: an empty name, question or tag list returns
// false and leaves the card as it was. Single unusable tags are skipped later and do not make it
// fail. Tags are appended to the rows, so a second call adds to the earlier ones.
bool TeacherEvaluationWidget::setTeacherInfo(const QJsonObject &info)
{
    const bool lecturer = info.value(QStringLiteral("lecturer")).toBool(false);
    const QString icon = info.value(QStringLiteral("teacherIcon")).toString();
    const QString name = info.value(QStringLiteral("teacherName")).toString();
    const QString question = info.value(QStringLiteral("tipContents")).toString();
    const QJsonArray tags = info.value(QStringLiteral("teacherTagList")).toArray();
    if (name.isEmpty() || question.isEmpty() || tags.isEmpty())
        return false;

    setProperty("isLecturer", lecturer);
    // Without an existing local file the default photo from buildPhoto() stays.
    if (!icon.isEmpty() && QFile::exists(icon))
        setTeacherPhoto(icon);
    m_role->setText(lecturer ? QStringLiteral("主讲") : QStringLiteral("学习师"));
    m_name->setText(name);
    m_question->setText(question);

    bool filled[3] = {false, false, false};
    for (const QJsonValue &value : tags) {
        const QJsonObject tag = value.toObject();
        const int id = tag.value(QStringLiteral("evaluationTagId")).toInt();
        const QString text = tag.value(QStringLiteral("evaluationTag")).toString();
        const int level = tag.value(QStringLiteral("evaluationType")).toInt();
        // toInt() gives 0 for a missing or non-numeric field, so such a tag is dropped here. The
        // level check also guards the row and record indexes below, level 3 giving index 2.
        if (id <= 0 || text.isEmpty() || level < 1 || level > 3)
            continue;
        auto *button = new QPushButton(text);
        button->setCheckable(true);
        button->setFixedSize(96, 35);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("evaluationTagId", id);
        button->setProperty("evaluationType", level);
        button->setStyleSheet(QStringLiteral("QPushButton{color:#999999;background:#EEEEEE;font-size:16px;"
                                             "border:none;border-radius:8px;}"
                                             "QPushButton:checked{color:#FF8A00;background:#FFE8CC;}"));
        connect(button, &QPushButton::clicked, this, &TeacherEvaluationWidget::evaluationDetailsBtnClicked);
        m_tagRows->widget(level - 1)->layout()->addWidget(button);
        m_records[level - 1].insert(button, false);
        filled[level - 1] = true;
    }
    for (int level = 0; level < 3; ++level)
        if (filled[level])
            static_cast<QHBoxLayout *>(m_tagRows->widget(level)->layout())->addStretch();
    return true;
}

void TeacherEvaluationWidget::setTeacherPhoto(const QString &path)
{
    if (QFile::exists(path))
        m_photo->setIconInfo(path, m_photo->size(), m_photo->width() / 2);
}

bool TeacherEvaluationWidget::isLecturer() const
{
    // Until setTeacherInfo() has succeeded the property is unset and reads as false.
    return property("isLecturer").toBool();
}

QAbstractButton *TeacherEvaluationWidget::levelButton(int level) const
{
    return m_levels->button(level);
}

QList<QAbstractButton *> TeacherEvaluationWidget::tagButtons(int level) const
{
    QList<QAbstractButton *> out;
    // The row's layout is among its children too, and the cast leaves it out. A level out of range
    // gives an empty list.
    if (level >= 1 && level <= 3)
        for (QObject *child : m_tagRows->widget(level - 1)->children())
            if (auto *button = qobject_cast<QAbstractButton *>(child))
                out.append(button);
    return out;
}

int TeacherEvaluationWidget::chosenLevel() const
{
    // 0 means that no level has been chosen yet.
    return m_chosen ? m_chosen->property("evaluationType").toInt() : 0;
}

bool TeacherEvaluationWidget::anyChecked(int level) const
{
    if (level < 1 || level > 3)
        return false;
    for (bool checked : m_records[level - 1])
        if (checked)
            return true;
    return false;
}

void TeacherEvaluationWidget::showEvaluationContents(QAbstractButton *button)
{
    if (!button)
        return;
    const int level = button->property("evaluationType").toInt();
    if (level >= 1 && level <= 3) {
        m_tagRows->setCurrentIndex(level - 1);
        // Tags of all levels are cleared, also when the same level is clicked again. setChecked()
        // does not emit clicked(), so evaluationDetailsBtnClicked() does not run, and the records
        // and the submit button are reset by hand. The comment's text stays.
        for (auto &record : m_records)
            for (auto it = record.begin(); it != record.end(); ++it) {
                it.key()->setChecked(false);
                it.value() = false;
            }
        m_submit->setEnabled(false);
        m_comment->setPlaceholderText(placeholder(level == 3 ? QStringLiteral("必") : QStringLiteral("选")));
    }
    m_chosen = button;

    // The panel opens once; later level clicks only swap the tag row and reset the choice.
    if (m_levelChosenBefore)
        return;
    m_levelChosenBefore = true;
    if (isLecturer()) {
        m_sizeAnimation->start();
    } else {
        // Without the comment the contents need 35 + 16 + 29 = 80 pixels and get 96. The heights
        // are set directly, so neither valueChanged() nor the fade takes part, and m_details has
        // to be shown here.
        m_comment->hide();
        m_container->setFixedHeight(96);
        m_details->setFixedHeight(96);
        m_details->show();
        setFixedHeight(514);
        m_card->adjustSize();
    }
}

void TeacherEvaluationWidget::valueChanged(const QVariant &value)
{
    // With the name at its minimum height of 28 and an empty panel the card needs 286 pixels, so a
    // panel of up to 68 fits into its minimum height of 354. From there card and window grow
    // together: 68 gives 418, the starting height, and 143 gives 493.
    const int height = value.toSize().height();
    if (height < 68)
        return;
    m_card->adjustSize();
    setFixedHeight(height + 350);
}

void TeacherEvaluationWidget::evaluationDetailsBtnClicked()
{
    auto *tag = qobject_cast<QAbstractButton *>(sender());
    if (!tag)
        return;
    const int level = tag->property("evaluationType").toInt();
    if (level < 1 || level > 3)
        return;
    m_records[level - 1][tag] = tag->isChecked();
    // Level 3 for a lecturer needs a checked tag and a comment; otherwise one checked tag is
    // enough, and unchecking the last one disables the button again. Without a lecturer the
    // comment is hidden, so it cannot be demanded.
    if (level == 3 && isLecturer())
        m_submit->setEnabled(anyChecked(3) && !m_comment->toPlainText().isEmpty());
    else
        m_submit->setEnabled(anyChecked(level));
}

void TeacherEvaluationWidget::textEditChanged()
{
    const QString text = m_comment->toPlainText();
    // The toast already comes at exactly CommentLimit characters, when nothing is cut yet; only
    // longer text is shortened.
    if (text.size() >= CommentLimit) {
        emit signalShowToast(QStringLiteral("不可超过100个字哦！"));
        if (text.size() > CommentLimit) {
            // setPlainText() would emit textChanged and enter this method again. It also puts the
            // cursor at the start, hence the move to the end.
            const QSignalBlocker blocker(m_comment);
            m_comment->setPlainText(text.left(CommentLimit));
            m_comment->moveCursor(QTextCursor::End);
        }
    }
    // The same condition as in evaluationDetailsBtnClicked(), applied from the text's side, so it
    // does not matter whether the tag or the comment comes first. Other levels do not depend on
    // the text.
    if (chosenLevel() == 3 && anyChecked(3))
        m_submit->setEnabled(!m_comment->toPlainText().isEmpty());
}

// Reads the current state without changing it. Before a level is chosen evaluationType is 0 and
// tagList is empty. Tags come in the order of m_records, keyed by button, which need not be the
// order on screen.
QJsonObject TeacherEvaluationWidget::evaluationResult() const
{
    const bool lecturer = isLecturer();
    const int level = chosenLevel();
    QJsonArray tags;
    if (level >= 1 && level <= 3)
        for (auto it = m_records[level - 1].cbegin(); it != m_records[level - 1].cend(); ++it)
            if (it.value())
                tags.append(QJsonObject{{"evaluationTagId", it.key()->property("evaluationTagId").toInt()},
                                        {"evaluationTag", it.key()->text()}});
    // The role picks the id's source: TeacherId goes with teacherType 1, TutorId with 2.
    const QString id = qApp->property(lecturer ? kwo::appkey::TeacherId : kwo::appkey::TutorId).toString();
    return QJsonObject{{"teacherId", id},
                       {"teacherName", m_name->text()},
                       {"teacherType", lecturer ? 1 : 2},
                       {"evaluationType", level},
                       {"evaluationContent", lecturer ? m_comment->toPlainText() : QString()},
                       {"tagList", tags}};
}

void TeacherEvaluationWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    AUIHelper::paintStyleBackground(this);
}
