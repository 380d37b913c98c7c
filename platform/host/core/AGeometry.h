// Points and rectangles of the host: AFPoint and AFRect in drawing units (double), ARect in
// pixels (int). Rectangles are left, top, right, bottom with right and bottom exclusive in
// pixels; a rectangle is empty when it has no positive width or no positive height.
#pragma once

#include <algorithm>

struct AFPoint {
    double x = 0.0;
    double y = 0.0;

    AFPoint() = default;
    AFPoint(double x_, double y_) : x(x_), y(y_) {}
    friend bool operator==(const AFPoint&, const AFPoint&) = default;
};

template <typename T>
struct ARectOf {
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;

    ARectOf() = default;
    ARectOf(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}

    T Width() const { return right - left; }
    T Height() const { return bottom - top; }
    bool IsRectEmpty() const { return !(right > left) || !(bottom > top); }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    void SetRectEmpty() { left = top = right = bottom = 0; }

    // Grows the rectangle by dx on the left and right and by dy at the top and bottom.
    void InflateRect(T dx, T dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void OffsetRect(T dx, T dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    // Swaps the edges so that left <= right and top <= bottom.
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    bool PtInRect(T x, T y) const { return x >= left && x < right && y >= top && y < bottom; }

    // The smallest rectangle holding both; an empty operand does not count.
    ARectOf Union(const ARectOf& other) const
    {
        if (other.IsRectEmpty())
            return *this;
        if (IsRectEmpty())
            return other;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    // The common part; empty (all zero) when they do not overlap.
    ARectOf Intersect(const ARectOf& other) const
    {
        ARectOf r{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                  std::min(bottom, other.bottom)};
        if (r.IsRectEmpty())
            r.SetRectEmpty();
        return r;
    }
    friend bool operator==(const ARectOf&, const ARectOf&) = default;
};

struct AFRect : ARectOf<double> {
    using ARectOf<double>::ARectOf;
    AFRect() = default;
    AFRect(const ARectOf<double>& r) : ARectOf<double>(r) {}
    AFPoint TopLeft() const { return {left, top}; }
    AFPoint BottomRight() const { return {right, bottom}; }
    AFPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

struct ARect : ARectOf<int> {
    using ARectOf<int>::ARectOf;
    ARect() = default;
    ARect(const ARectOf<int>& r) : ARectOf<int>(r) {}
};
