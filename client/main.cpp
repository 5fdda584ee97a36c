/*
 * Hands the arguments to the entry object and returns its result as the exit code.
 */
#include "mainwindow/KWOStudentEntry.h"

int main(int argc, char **argv)
{
    KWOStudentEntry entry;
    return entry.run(argc, argv);
}
