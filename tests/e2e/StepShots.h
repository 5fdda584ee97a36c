#pragma once

#include <QImage>
#include <string>

// The pictures of one end-to-end case: each step's picture goes to
// "<folder>/NN-<step>.png" (numbered in the order taken) and its path is
// printed, so that a run's output leads to them.
class StepShots
{
public:
    explicit StepShots(std::string folder)
        : m_folder(std::move(folder))
    {
    }

    // Saves the picture; its path, or "" when it was null or not written.
    std::string save(const std::string &step, const QImage &picture);

private:
    std::string m_folder;
    int m_next = 1;
};
