#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// Answers every information box that opens while it lives with its Yes
// button, from whatever event loop runs (the box's own included), and keeps
// the title and text of each.
class InfoBoxAnswerer
{
public:
    InfoBoxAnswerer()
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(widget);
                if (!box || !box->isVisible() || !box->button(QMessageBox::Yes))
                    continue;
                boxes << box->windowTitle() + QLatin1Char('/') + box->text();
                plainText = plainText && box->textFormat() == Qt::PlainText;
                box->button(QMessageBox::Yes)->click();
            }
        });
        m_poll.start();
    }

    // "title/text" of each box answered, in order.
    QStringList boxes;
    bool plainText = true;

private:
    QTimer m_poll;
};
