/*
 * Holds one loading page at a time; ask() and pageLoaded() both dispose of it through end().
 */
#include "classroom/QuestionPageGate.h"

#include "widgets/ALoadingPage.h"

ALoadingPage *QuestionPageGate::ask(QWidget *parent)
{
    end();
    m_loadingPage = new ALoadingPage(parent);
    return m_loadingPage;
}

bool QuestionPageGate::end()
{
    if (!m_loadingPage)
        return false;
    // Read before the delete, which also clears the guarded pointer and so makes a second end()
    // harmless.
    const bool closed = m_loadingPage->userClosed();
    m_loadingPage->stopLoading();
    m_loadingPage->close();
    delete m_loadingPage.data();
    return closed;
}

bool QuestionPageGate::pageLoaded()
{
    if (!m_loadingPage)
        return false;
    return !end();
}

ALoadingPage *QuestionPageGate::loadingPage() const
{
    return m_loadingPage;
}
