// AQuickMatrix: a 2D affine transform of the host's drawing space. Six entries in this field
// order: a, b, c, d, e, f, with
//     x' = a x + c y + e
//     y' = b x + d y + f
// that is the row-vector matrix [a b 0; c d 0; e f 1]. The product A * B is the transform that
// applies A first and then B, so a chain written left to right reads in the order it acts.
#pragma once

#include "host/core/AGeometry.h"

class AQuickMatrix {
public:
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;

    // The identity.
    AQuickMatrix() = default;
    AQuickMatrix(double a_, double b_, double c_, double d_, double e_, double f_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_)
    {}

    static AQuickMatrix identity() { return {}; }
    static AQuickMatrix translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
    static AQuickMatrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Scales by sx, sy keeping the point (cx, cy) in place.
    static AQuickMatrix scaling(double sx, double sy, double cx, double cy);
    // Turns by radians, counter-clockwise in a y-up space.
    static AQuickMatrix rotation(double radians);

    void setIdentity() { *this = AQuickMatrix(); }
    bool isIdentity() const;
    double determinant() const { return a * d - b * c; }
    // False when the transform flattens the plane (no inverse).
    bool isInvertible() const;
    // The inverse transform; the identity when there is none (test isInvertible first).
    AQuickMatrix inverse() const;

    // A first, then B.
    friend AQuickMatrix operator*(const AQuickMatrix& A, const AQuickMatrix& B);
    AQuickMatrix& operator*=(const AQuickMatrix& next) { return *this = *this * next; }

    AFPoint transform(const AFPoint& p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    void transform(double& x, double& y) const;
    // Only the linear part: for vectors and distances.
    AFPoint transformVector(const AFPoint& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The bounding box of the four transformed corners.
    AFRect transform(const AFRect& r) const;

    friend bool operator==(const AQuickMatrix&, const AQuickMatrix&) = default;
    // Equal within tolerance in every entry.
    bool isClose(const AQuickMatrix& other, double tolerance = 1e-9) const;
};
