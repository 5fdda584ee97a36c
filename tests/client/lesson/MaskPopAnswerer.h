#pragma once

#include "widgets/AMaskPopWidget.h"

#include <trellis/AColorRadiusButton.h>

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest/QTest>

// Answers every notice on a mask (AMaskPopWidget) that opens while it lives
// with a click on its confirm button, from whatever event loop runs (the
// notice's own included), and keeps the texts and the owner of each.
class MaskPopAnswerer
{
public:
    MaskPopAnswerer()
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QWidget *widget : QApplication::allWidgets()) {
                auto *notice = qobject_cast<AMaskPopWidget *>(widget);
                if (!notice || !notice->isVisible() || m_answered.contains(notice))
                    continue;
                m_answered << notice;
                boxes << notice->textLabel()->text() + QLatin1Char('/') + notice->subTextLabel()->text();
                plainText = plainText && notice->textLabel()->textFormat() == Qt::PlainText
                            && notice->subTextLabel()->textFormat() == Qt::PlainText;
                owners << notice->parentWidget();
                QTest::mouseClick(notice->confirmButton(), Qt::LeftButton);
            }
        });
        m_poll.start();
    }

    // "text/second line" of each notice answered, in order.
    QStringList boxes;
    bool plainText = true;
    // The window each notice lay over (null: a window of its own).
    QList<QWidget *> owners;

private:
    QTimer m_poll;
    QList<QPointer<AMaskPopWidget>> m_answered;
};
