/*
 * Shows a row of six picture buttons, each built from one table entry. The button's object name
 * ties things together: it names the picture, selects the style rule and is the key to the value
 * sent on a click. One slot serves the whole row and finds the clicked button through sender(), so
 * it has to be called by a button's signal.
 */
#include "chat/HoverDialog.h"

#include "lesson/ClassroomDot.h"
#include "chat/ChatResources.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

HoverDialog::HoverDialog(QWidget *parent)
    : PopupWidget(parent)
{
    kwochat::ensureChatPictures();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Only the emoji need an entry here; a value without one is sent as it stands.
    m_sendTexts = {{QStringLiteral("em_大笑"), QStringLiteral("[em_大笑]")},
                   {QStringLiteral("em_ok"), QStringLiteral("[em_ok]")},
                   {QStringLiteral("em_大哭"), QStringLiteral("[em_大哭]")}};

    setFixedSize(382, 88);
    setObjectName(QStringLiteral("emoji"));
    // The rule names this object, so the buttons inside do not take the background too.
    setStyleSheet(QStringLiteral("QWidget#emoji{border-image:url(%1%2)}").arg(m_pictureFolder, "bg_black.png"));

    const struct
    {
        const char *name;
        int width;
        QString value;
        int type;
    } buttons[] = {
        {"emojiSmile", 32, QStringLiteral("em_大笑"), 1}, {"emojiCry", 32, QStringLiteral("em_大哭"), 2},
        {"emojiOk", 32, QStringLiteral("em_ok"), 3},      {"emoji666", 50, QStringLiteral("666"), 6},
        {"emoji1", 19, QStringLiteral("1"), 4},           {"emoji2", 21, QStringLiteral("2"), 5},
    };
    auto *row = new QHBoxLayout;
    // The buttons take 186 pixels and the five gaps 120, together 306, which just fits the 308
    // left of 382 after these margins and the outer ones of 7.
    row->setContentsMargins(30, 14, 30, 14);
    row->setSpacing(24);
    row->setAlignment(Qt::AlignCenter);
    for (const auto &b : buttons) {
        const QString name = QLatin1String(b.name);
        auto *button = new QPushButton(this);
        button->setObjectName(name);
        button->setFixedSize(b.width, 32);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("QPushButton#%1{border-image:url(%2%3)}")
                                  .arg(name, m_pictureFolder, name + QStringLiteral(".png")));
        button->setProperty("btnType", b.type);
        m_buttonValues.insert(name, b.value);
        connect(button, &QPushButton::clicked, this, &HoverDialog::onEmojiButtonClicked);
        row->addWidget(button);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(7, 7, 7, 7);
    outer->setSpacing(0);
    outer->addLayout(row);
    // Keeps the row above the lowest 12 pixels, where the background picture has its pointer.
    outer->addSpacing(12);
}

void HoverDialog::setBackground(const QString &colourWord)
{
    setStyleSheet(QStringLiteral("QWidget#emoji{border-image:url(%1bg_%2.png)}").arg(m_pictureFolder, colourWord));
}

void HoverDialog::onEmojiButtonClicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QString value = m_buttonValues.value(button->objectName());
    // The second argument is the fallback: "em_ok" goes out as "[em_ok]", "666" as "666".
    if (!value.isEmpty())
        emit infoSend(m_sendTexts.value(value, value));
    emit sigAddDot(QStringLiteral("KWOZXJSDZXZB_167"),
                   classroomDotValue({{QStringLiteral("btnType"), button->property("btnType").toInt()}}));
    // Comes last, after both signals; a receiver may already have hidden the popup by then.
    close();
}
