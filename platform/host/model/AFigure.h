// AFigure: an object with a shape placed in the document by a matrix. The figure's own
// geometry lives in local coordinates (getLocalBox); the matrix maps them into the document,
// so moving, scaling and any affine change only touch the matrix.
#pragma once

#include "host/model/AObject.h"
#include "host/core/AQuickMatrix.h"

class APathShape;
class APen;
class ASolidBrush;

class AFigure : public AObject {
public:
    AFigure();
    ~AFigure() override;

    // --- Placement ---------------------------------------------------------------------------
    const AQuickMatrix& getMatrix() const { return m_matrix; }
    void setMatrix(const AQuickMatrix& matrix)
    {
        m_matrix = matrix;
        invalidateResult();
    }
    // The figure's extent in its own coordinates; the bounding box is its image under the
    // matrix.
    virtual AFRect getLocalBox() const { return m_localBox; }
    void setLocalBox(const AFRect& box) { m_localBox = box; }
    AFRect getBoundingBox() const override { return m_matrix.transform(getLocalBox()); }

    // --- Paint and outline --------------------------------------------------------------------
    // The figure's own pen and brush; null when it has none (bitmaps paint with their pixels).
    virtual const APen* getPen() const { return nullptr; }
    virtual const ASolidBrush* getBrush() const { return nullptr; }
    // The figure's outline as a new path (owned by the caller) on the figure's matrix: the
    // rectangle of its local box, without pen or brush.
    virtual APathShape* convertToPath() const;

    // --- Transforms; each returns 1 ---------------------------------------------------------
    // Moves by dx, dy document units.
    virtual int move(double dx, double dy);
    // Scales by sx, sy keeping origin in place.
    virtual int scale(const AFPoint& origin, double sx, double sy);
    // Applies matrix after the current placement.
    virtual int applyMatrix(const AQuickMatrix& matrix);

    // --- Copy and persistence ----------------------------------------------------------------
    int deepCopy(const ARoot& source) override;
    // The figure part of the record: the object part, then the matrix and the local box.
    int arcaSerialize(AArchive& ar) override;

private:
    AQuickMatrix m_matrix;
    AFRect m_localBox;
};
