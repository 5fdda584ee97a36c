/*
 * Shows a score and a word that pop in, hold and shrink away. Two hidden renderers turn the texts
 * into pictures, setColors() puts these on the labels and gives the animations their end sizes,
 * and one parallel group moves both labels. The group plays forward, waits, and plays backward;
 * the end of the backward pass emits sigAnimationFinished. Callers therefore set the texts first,
 * then the colours, then call startAnimation().
 */
#include "voice/score/AScoreEncourageWidget.h"

#include <trellis/ALabel.h>
#include <trellis/AStrokeFont.h>
#include <trellis/AUIHelper.h>

#include <QCoreApplication>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int kPopMs = 320;

QString programFont(const char *file)
{
    return AUIHelper::loadFontFamilyFromFiles(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                              + QLatin1String(file));
}

// The overshoot size: 100 x 50 becomes 120 x 60.
QSize grown(const QSize &size)
{
    return QSize(qRound(size.width() * 1.2), qRound(size.height() * 1.2));
}

// Having the group as parent also adds the animation to it. The end sizes are left to
// setEndSizes(), as they depend on the rendered text.
QPropertyAnimation *popAnimation(ALabel *label, QObject *parent)
{
    auto *animation = new QPropertyAnimation(label, "widgetFixedSize", parent);
    animation->setDuration(kPopMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setKeyValueAt(0, QSize(0, 0));
    return animation;
}

// Grows past the final size and settles back. The easing curve bends the progress, so at 320 ms
// the 0.8 key is reached after about 177 ms, not 256.
void setEndSizes(QPropertyAnimation *animation, const QSize &size)
{
    animation->setKeyValueAt(0.8, grown(size));
    animation->setKeyValueAt(1.0, size);
}

} // namespace

AScoreEncourageWidget::AScoreEncourageWidget(QWidget *parent)
    : ABaseStyleWidget(parent)
    , m_scoreFont(new AStrokeFont(this))
    , m_wordFont(new AStrokeFont(this))
    , m_scoreLabel(new ALabel(this))
    , m_wordLabel(new ALabel(this))
    , m_group(new QParallelAnimationGroup(this))
    , m_scoreAnimation(popAnimation(m_scoreLabel, m_group))
    , m_wordAnimation(popAnimation(m_wordLabel, m_group))
{
    initUI();
    connect(m_group, &QParallelAnimationGroup::finished, this, &AScoreEncourageWidget::onGroupFinished);
}

void AScoreEncourageWidget::initUI()
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The renderers only draw the pictures the labels show.
    m_scoreFont->setVisible(false);
    m_wordFont->setVisible(false);
    m_scoreFont->setText(QStringLiteral("59"));
    m_wordFont->setText(QStringLiteral("Good"));
    for (ALabel *label : {m_scoreLabel, m_wordLabel}) {
        // The picture has to follow the label's size, or the animation would crop it instead of
        // scaling it.
        label->setScaledContents(true);
        label->setFixedSize(0, 0);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scoreLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_wordLabel, 0, Qt::AlignHCenter);
    setColors(QColor(QStringLiteral("#FFFFFF")), QColor(QStringLiteral("#D8F6FF")), QColor(QStringLiteral("#5F7DFF")));
}

void AScoreEncourageWidget::setScore(const QString &score)
{
    m_scoreFont->setText(score);
}

void AScoreEncourageWidget::setEncourageText(const QString &text)
{
    m_wordFont->setText(text);
}

QString AScoreEncourageWidget::scoreText() const
{
    return m_scoreFont->text();
}

QString AScoreEncourageWidget::wordText() const
{
    return m_wordFont->text();
}

void AScoreEncourageWidget::setColors(const QColor &scoreFill, const QColor &wordFill, const QColor &stroke)
{
    m_scoreFont->setStrokeFont(stroke, scoreFill, 12, 76, programFont("Linotte-Heavy.otf"));
    m_wordFont->setStrokeFont(stroke, wordFill, 12, 34, programFont("FZLanTYJW_Te.TTF"));
    const QPixmap score = m_scoreFont->strokeFontPixmap();
    const QPixmap word = m_wordFont->strokeFontPixmap();
    m_scoreLabel->setPixmap(score);
    m_wordLabel->setPixmap(word);
    // The end sizes come from the new pictures; a longer text with the old sizes would be
    // squeezed.
    setEndSizes(m_scoreAnimation, score.size());
    setEndSizes(m_wordAnimation, word.size());
}

void AScoreEncourageWidget::setTimeScale(double scale)
{
    // At least 1 ms: a scale of 0.001 gives 0.32, which rounds to 0. The hold time may become 0.
    m_scoreAnimation->setDuration(qMax(1, qRound(kPopMs * scale)));
    m_wordAnimation->setDuration(qMax(1, qRound(kPopMs * scale)));
    m_holdMs = qRound(640 * scale);
}

void AScoreEncourageWidget::setScoreVisible(bool visible)
{
    m_scoreLabel->setVisible(visible);
}

void AScoreEncourageWidget::startAnimation()
{
    // A finished run leaves the direction backward, so it is set again here. stop() emits no
    // finished(), so cutting a run short starts no hold.
    m_group->stop();
    m_group->setDirection(QAbstractAnimation::Forward);
    m_group->start();
}

void AScoreEncourageWidget::onGroupFinished()
{
    if (m_group->direction() == QAbstractAnimation::Backward) {
        emit sigAnimationFinished();
        return;
    }
    m_group->setDirection(QAbstractAnimation::Backward);
    // Owned by this widget: gone with it, the timer never fires.
    QTimer::singleShot(m_holdMs, this, [this] {
        // A startAnimation() during the hold has turned the direction forward again, and this
        // older timer then leaves the new run alone.
        if (m_group->state() == QAbstractAnimation::Stopped && m_group->direction() == QAbstractAnimation::Backward)
            m_group->start();
    });
}
