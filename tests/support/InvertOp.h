// A raster operation whose result is the raster with every byte inverted, for tests of the roads
// that run operations on bitmaps: it counts its runs and, when told, makes the result of one of
// them end with a failure status.
#pragma once

#include "host/model/ABitmapOp.h"

#include "pxrl/HTOBitmap.h"

#include <cstdint>
#include <vector>

class InvertOp : public ABitmapOp {
public:
    explicit InvertOp(int* runs = nullptr, int failAt = 0, int failStatus = HTO_ERR_MEMORY)
        : m_runs(runs), m_failAt(failAt), m_failStatus(failStatus)
    {}
    const AString& getClassName() const override
    {
        static const AString name("InvertOp");
        return name;
    }
    ARoot* createInstance() const override { return new InvertOp(m_runs, m_failAt, m_failStatus); }
    HTOBitmap* apply(HTOBitmap* raster, HTOMarquee*, HTOProgressInfo*) override
    {
        auto copy = raster->clone();
        for (int y = 0; y < copy->height(); ++y)
            for (size_t i = 0; i < copy->rowBytes(); ++i)
                copy->row(y)[i] = uint8_t(255 - copy->row(y)[i]);
        if (m_runs && ++*m_runs == m_failAt)
            copy->setOperationStatus(m_failStatus);
        setResult(copy.release());
        return getResult();
    }

    static std::vector<uint8_t> inverted(std::vector<uint8_t> bytes)
    {
        for (auto& b : bytes)
            b = uint8_t(255 - b);
        return bytes;
    }

private:
    int* m_runs;
    int m_failAt;
    int m_failStatus;
};
