/*
 * Forwards each percentage to an AProgressReporter and returns its cancel state after every
 * report.
 */
#include "host/progress/AAlgoProgressBar.h"

AAlgoProgressBar::AAlgoProgressBar(int, int) : m_reporter(1, 1, static_cast<const char*>(nullptr)) {}

bool AAlgoProgressBar::setProgress(int percent)
{
    m_reporter.setProgress(nullptr, percent);
    return m_reporter.checkCancel();
}
