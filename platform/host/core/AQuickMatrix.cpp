/*
 * Builds, combines, inverts and applies affine transforms held as the six entries a to f. The
 * composite constructors are built from products, so they depend on operator* applying its left
 * operand first. inverse relies on isInvertible, which judges the determinant against the size of
 * the entries.
 */
#include "host/core/AQuickMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// Relative to the size of the entries, so that matrices of tiny scales (drawing units per
// pixel at high resolutions) still count as invertible.
bool isSingular(double det, double scale)
{
    // Example: entries of 1e-4 give a determinant near 1e-8, far above 1e-14 * 1e-8, so the matrix
    // still counts as invertible. A NaN or infinite determinant counts as singular.
    return !std::isfinite(det) || std::fabs(det) <= 1e-14 * scale * scale;
}

}  // namespace

AQuickMatrix AQuickMatrix::scaling(double sx, double sy, double cx, double cy)
{
    // Moves the centre to the origin, scales, then moves it back. With sx 2 and cx 1, the x value
    // 1 goes to 0, stays 0, and returns to 1.
    return translation(-cx, -cy) * scaling(sx, sy) * translation(cx, cy);
}

AQuickMatrix AQuickMatrix::rotation(double radians)
{
    const double cs = std::cos(radians);
    const double sn = std::sin(radians);
    // With radians pi/2 the point (1, 0) maps to (0, 1).
    return {cs, sn, -sn, cs, 0, 0};
}

bool AQuickMatrix::isIdentity() const
{
    return a == 1.0 && b == 0.0 && c == 0.0 && d == 1.0 && e == 0.0 && f == 0.0;
}

bool AQuickMatrix::isInvertible() const
{
    const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
    return scale > 0.0 && !isSingular(determinant(), scale);
}

AQuickMatrix AQuickMatrix::inverse() const
{
    if (!isInvertible())
        return AQuickMatrix();
    const double det = determinant();
    const double ia = d / det;
    const double ib = -b / det;
    const double ic = -c / det;
    const double id = a / det;
    // The linear part is the inverse of [a b; c d]. The translation is the old one negated and
    // carried through that inverse, so translation(3, 4) inverts to translation(-3, -4).
    return {ia, ib, ic, id, -(e * ia + f * ic), -(e * ib + f * id)};
}

AQuickMatrix operator*(const AQuickMatrix& A, const AQuickMatrix& B)
{
    return {A.a * B.a + A.b * B.c, A.a * B.b + A.b * B.d,       A.c * B.a + A.d * B.c,
            A.c * B.b + A.d * B.d, A.e * B.a + A.f * B.c + B.e, A.e * B.b + A.f * B.d + B.f};
}

void AQuickMatrix::transform(double& x, double& y) const
{
    const AFPoint p = transform(AFPoint(x, y));
    x = p.x;
    y = p.y;
}

AFRect AQuickMatrix::transform(const AFRect& r) const
{
    // All four corners are needed because a rotation or skew can make any of them the extreme.
    // Rotating the box from (0, 0) to (2, 1) by pi/2 gives the box from (-1, 0) to (0, 2).
    const AFPoint corners[4] = {transform(AFPoint(r.left, r.top)), transform(AFPoint(r.right, r.top)),
                                transform(AFPoint(r.left, r.bottom)), transform(AFPoint(r.right, r.bottom))};
    AFRect out(corners[0].x, corners[0].y, corners[0].x, corners[0].y);
    for (const AFPoint& p : corners) {
        out.left = std::min(out.left, p.x);
        out.top = std::min(out.top, p.y);
        out.right = std::max(out.right, p.x);
        out.bottom = std::max(out.bottom, p.y);
    }
    return out;
}

bool AQuickMatrix::isClose(const AQuickMatrix& o, double tolerance) const
{
    return std::fabs(a - o.a) <= tolerance && std::fabs(b - o.b) <= tolerance &&
           std::fabs(c - o.c) <= tolerance && std::fabs(d - o.d) <= tolerance &&
           std::fabs(e - o.e) <= tolerance && std::fabs(f - o.f) <= tolerance;
}
