/*
 * Entry point for the host program: it checks a lesson's addresses, stores the lesson and lets the
 * manager play it. The manager's signals are passed on unchanged, and the two players are handed
 * out as plain widgets for the caller to place.
 */
#include "pendra/Pendra.h"

#include <QDebug>

#include "pendra/Manager.h"
#include "pendra/PDRParam.h"
#include "vireo/Vireo.h"

using pendra::Manager;
using pendra::PDRParam;

Pendra::Pendra(QObject *parent)
    : QObject(parent)
    , m_manager(new Manager)
{
    // Registration by name lets these types travel through queued signals and slots, which look
    // their arguments up at run time.
    qRegisterMetaType<PendraParam>("PendraParam");
    qRegisterMetaType<PendraPoint>("PendraPoint");
    connect(m_manager, &Manager::signal_update_im, this, &Pendra::signal_update_im);
    connect(m_manager, &Manager::signal_pendra_msg, this, &Pendra::signal_pendra_msg);
    connect(m_manager, &Manager::signal_live_room_status_changed, this, &Pendra::signal_live_room_status_changed);
}

Pendra::~Pendra()
{
    // The manager was created without a parent, so nothing else deletes it.
    delete m_manager;
}

void Pendra::EnterLive(PendraParam param, QList<PendraPoint> points)
{
    qDebug().noquote() << QStringLiteral("Enter Live.\n type:%1,live_type:%2").arg(param.type).arg(param.live_type);
    qDebug().noquote() << QStringLiteral(
                              "cw url:%1,cam url:%2,course_id:%3,diy_lesson_id:%4,user_id:%5,qvz_student_id:%6,"
                              "start_time:%7,end_time:%8")
                              .arg(param.cw_url, param.cam_url, param.course_id, param.diy_lesson_id, param.user_id,
                                   param.qvz_student_id)
                              .arg(param.start_time)
                              .arg(param.end_time);

    // Type 3 needs both addresses, type 4 only the courseware one. A refusal comes before anything
    // is stored, so a lesson already running carries on.
    const bool missing = (param.type == 3 && (param.cam_url.isEmpty() || param.cw_url.isEmpty()))
                         || (param.type == 4 && param.cw_url.isEmpty());
    if (missing) {
        emit signal_out_start_play(false);
        return;
    }
    // Must precede the manager's EnterLive, which takes the type and addresses from the store and
    // not from arguments.
    PDRParam::getInstance()->setLesson(param, points);
    m_manager->EnterLive();
    emit signal_out_start_play(true);
}

void Pendra::LeaveLive()
{
    m_manager->LeaveLive();
}

QWidget *Pendra::CWPlayerObj()
{
    return m_manager->cwPlayer();
}

QWidget *Pendra::CamPlayerObj()
{
    return m_manager->camPlayer();
}
