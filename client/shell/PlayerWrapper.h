#pragma once

#include <QObject>

class PlayBack;

// Holds the program's one replay player. The program-wide instance exists
// before main() runs and is never deleted; the player is created, without a
// parent, on the first getPlayBack() and is never deleted either, so the
// replay layouts can keep its widgets for the whole run.
class PlayerWrapper : public QObject
{
    Q_OBJECT

public:
    // The program-wide wrapper.
    static PlayerWrapper *instance();

    // Tests may build their own wrapper; the program uses instance().
    explicit PlayerWrapper(QObject *parent = nullptr);
    ~PlayerWrapper() override;

    // The player, created on the first call; the same object on every later
    // call. Needs a QApplication (the player owns widgets).
    PlayBack *getPlayBack();
    // Whether getPlayBack() has created the player yet.
    bool isCreated() const;

private:
    bool m_bCreated = false;
    PlayBack *m_pPlayBack = nullptr;
};
