/*
 * Gives the shared replay notice its end-of-lesson texts, and object names by which its parts can
 * be found.
 */
#include "replay/ReplayEndNotice.h"

#include <QLabel>

ReplayEndNotice::ReplayEndNotice(QWidget *parent)
    : ReplayNotice(parent, QStringLiteral("本节回放已播放完毕"), QStringLiteral("点击画面或按空格键，从头再看一遍"))
{
    setObjectName(QStringLiteral("replayEndNotice"));
    titleLabel()->setObjectName(QStringLiteral("replayEndTitle"));
    hintLabel()->setObjectName(QStringLiteral("replayEndHint"));
}
