// ADrawInfo: how one drawing pass goes: its mode, the view it is for (if any), and the matrix
// from document coordinates to device pixels.
#pragma once

#include "host/core/AQuickMatrix.h"

class ADocView;

class ADrawInfo {
public:
    // Draw modes the host passes; objects that draw differently for output test for them.
    enum : int {
        kScreen = 1,
        kOutput = 8
    };

    ADrawInfo(int drawMode, ADocView* view, int flags) : m_mode(drawMode), m_view(view), m_flags(flags) {}

    int getDrawMode() const { return m_mode; }
    ADocView* getView() const { return m_view; }
    int getFlags() const { return m_flags; }
    // Document coordinates to device pixels.
    const AQuickMatrix& getMatrix() const { return m_matrix; }
    void setMatrix(const AQuickMatrix& matrix) { m_matrix = matrix; }

private:
    int m_mode;
    ADocView* m_view;
    int m_flags;
    AQuickMatrix m_matrix;
};
