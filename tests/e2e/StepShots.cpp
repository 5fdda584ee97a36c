/*
 * Writes pictures as numbered PNG files and prints each path or the failure.
 */
#include "StepShots.h"

#include <QString>
#include <cstdio>

std::string StepShots::save(const std::string &step, const QImage &picture)
{
    char number[8];
    // The number is used up even when saving fails, so a gap marks a missing picture.
    std::snprintf(number, sizeof number, "%02d", m_next++);
    const std::string path = m_folder + "/" + number + "-" + step + ".png";
    if (picture.isNull() || !picture.save(QString::fromStdString(path), "PNG")) {
        std::printf("screenshot of %s: none\n", step.c_str());
        return {};
    }
    std::printf("screenshot: %s\n", path.c_str());
    std::fflush(stdout);
    return path;
}
