/*
 * Moves and scales the figure by composing matrices into m_matrix, and drops the cached result on
 * every change. It also copies the placement, builds the rectangular outline path and archives the
 * placement after the AObject part.
 */
#include "host/model/AFigure.h"

#include "host/core/AArchive.h"
#include "host/model/APathShape.h"

AFigure::AFigure() = default;
AFigure::~AFigure() = default;

int AFigure::move(double dx, double dy)
{
    return applyMatrix(AQuickMatrix::translation(dx, dy));
}

int AFigure::scale(const AFPoint& origin, double sx, double sy)
{
    return applyMatrix(AQuickMatrix::scaling(sx, sy, origin.x, origin.y));
}

int AFigure::applyMatrix(const AQuickMatrix& matrix)
{
    // Only the matrix changes; the local box stays as it was.
    m_matrix = m_matrix * matrix;
    invalidateResult();
    return 1;
}

APathShape* AFigure::convertToPath() const
{
    const AFRect box = getLocalBox();
    auto* path = new APathShape();
    // The corners are in local coordinates. Giving the path the same matrix places it exactly over
    // the figure.
    path->moveTo(box.left, box.top);
    path->lineTo(box.right, box.top);
    path->lineTo(box.right, box.bottom);
    path->lineTo(box.left, box.bottom);
    path->closePath();
    path->setMatrix(m_matrix);
    return path;
}

int AFigure::deepCopy(const ARoot& source)
{
    auto* other = dynamic_cast<const AFigure*>(&source);
    // When the source is not a figure, nothing is copied. When the object part fails, the matrix
    // and box stay untouched.
    if (!other || !AObject::deepCopy(source))
        return 0;
    m_matrix = other->m_matrix;
    m_localBox = other->m_localBox;
    return 1;
}

namespace {

void exchangeRect(AArchive& ar, AFRect& r)
{
    ar.exchange(r.left);
    ar.exchange(r.top);
    ar.exchange(r.right);
    ar.exchange(r.bottom);
}

}  // namespace

int AFigure::arcaSerialize(AArchive& ar)
{
    // Tag 0 holds the object record, tag 1 the six matrix entries a to f, and tag 2 the box.
    // Reading expects this same order.
    ar.TagStart();
    ar.Tag(0);
    if (!AObject::arcaSerialize(ar))
        return 0;
    ar.Tag(1);
    for (double* entry : {&m_matrix.a, &m_matrix.b, &m_matrix.c, &m_matrix.d, &m_matrix.e, &m_matrix.f})
        ar.exchange(*entry);
    ar.Tag(2);
    // Figures that compute their box (bitmaps) store the current one, so a reader that cannot
    // rebuild the content still knows where the figure was.
    if (ar.isStoring())
        m_localBox = getLocalBox();
    exchangeRect(ar, m_localBox);
    ar.TagEnd();
    return ar.good() ? 1 : 0;
}
