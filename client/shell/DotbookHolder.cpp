/*
 * Guards the calls to a facade object that exists only after create. The forwarding methods test
 * the shared pointer first, so a call made too early does nothing, or returns false, and is not
 * kept for later. Once the facade exists, arguments and results pass through unchanged.
 */
#include "shell/DotbookHolder.h"

#include <dotbook/Dotbook.h>

#include <QDebug>

void DotbookHolder::create()
{
    // A repeated call keeps the existing facade, so pointers already handed out by dotbook stay
    // valid.
    if (!m_dotbook)
        m_dotbook = new Dotbook(nullptr);
}

bool DotbookHolder::isCreated() const
{
    return m_dotbook != nullptr;
}

Dotbook *DotbookHolder::dotbook() const
{
    return m_dotbook;
}

bool DotbookHolder::AddDot(QString id, QString data)
{
    if (!m_dotbook)
        return false;
    qDebug() << "AddDot:" << id << data;
    return m_dotbook->AddDot(id, data);
}

void DotbookHolder::AddDotImmediately()
{
    if (!m_dotbook)
        return;
    qDebug() << "AddDotImmediately";
    m_dotbook->AddDotImmediately();
}

bool DotbookHolder::AddDot_Y(const QJsonObject &event)
{
    return m_dotbook ? m_dotbook->AddDot_Y(event) : false;
}

void DotbookHolder::ETSwitch_Y(bool on)
{
    if (m_dotbook)
        m_dotbook->ETSwitch_Y(on);
}

void DotbookHolder::SetClassID(const QString &classId)
{
    if (m_dotbook)
        m_dotbook->SetClassID(classId);
}

void DotbookHolder::SetPublicParam(ETPublicParam param)
{
    if (m_dotbook)
        m_dotbook->SetPublicParam(param);
}

void DotbookHolder::SetPublicParam_Y(const QString &flag, const QJsonObject &common)
{
    if (m_dotbook)
        m_dotbook->SetPublicParam_Y(flag, common);
}

void DotbookHolder::SetRole(const ET_Role &role)
{
    if (m_dotbook)
        m_dotbook->SetRole(role);
}
