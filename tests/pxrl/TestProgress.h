// A progress sink for the raster tests: records what it was told and can stop the operation
// at a chosen report.
#pragma once

#include "pxrl/HTOProgressInfo.h"

#include <vector>

class TestProgress : public HTOProgressInfo {
public:
    explicit TestProgress(int cancelAtReport = -1) : m_cancelAt(cancelAtReport) {}

    bool report(int percent) override
    {
        reports.push_back(percent);
        return m_cancelAt >= 0 && int(reports.size()) > m_cancelAt;
    }

    std::vector<int> reports;

private:
    int m_cancelAt;
};
