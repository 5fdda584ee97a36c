#pragma once

// What the classroom window's own tests reach inside it: the pop-ups the
// interaction handlers create, the title's definition choice and the
// restore of an entry.

#include "livingroom/LivingRoom.h"
#include "livingroom/LiveBoards.h"
#include "classroom/ClassroomCards.h"

#include "classroom/LivingRoomTitle.h"
#include "interactions/ARedPacketWidget.h"
#include "interactions/NormalAnswerWidget.h"
#include "interactions/SignInWidget.h"
#include "interactions/VoteResultWidget.h"

// Places the pop-ups that the interaction handlers create, so that the
// clean-up can be shown without those handlers.
class LivingRoomTestAccess
{
public:
    static void place(LivingRoom &w, SignInWidget *signIn, ARedPacketWidget *redPacket, VoteResultWidget *vote,
                      NormalAnswerWidget *answer)
    {
        w.m_boards->m_signIn = signIn;
        w.m_cards->m_redPacket = redPacket;
        w.m_cards->m_voteResult = vote;
        w.m_cards->m_answer = answer;
    }
    static void changeDefinition(LivingRoom &w, Definition_Type type, const QString &name)
    {
        emit w.m_title->sigVideoDefinitionChanged(type, name);
    }
    static void restoreNow(LivingRoom &w) { w.showLivingRoom(); }
};
