/*
 * Tests figure transforms: a shape keeps its local box and a matrix, and its bounding box is the
 * local box mapped through that matrix; a group passes transforms on to its children and its box
 * encloses theirs; a duplicate keeps the matrix, name, flags and test value. The comments below
 * trace the expected boxes.
 */
#include "host/model/AFigure.h"
#include "host/model/AGroup.h"

#include "HostObjTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Compares all four edges in one tuple, so a failure prints the whole box.
void expectBox(const AFRect& box, double l, double t, double r, double b)
{
    EXPECT_EQ(std::tuple(box.left, box.top, box.right, box.bottom), std::tuple(l, t, r, b));
}

}  // namespace

TEST(AFigureTest, TransformsMoveTheBoundingBox)
{
    HostObjShape shape(AFRect(0, 0, 4, 2));
    expectBox(shape.getBoundingBox(), 0, 0, 4, 2);

    EXPECT_EQ(shape.move(10, 5), 1);
    // The box (0, 0, 4, 2) shifted by (10, 5).
    expectBox(shape.getBoundingBox(), 10, 5, 14, 7);

    // Scaling about the box's centre keeps the centre.
    EXPECT_EQ(shape.scale(AFPoint(12, 6), 2.0, 0.5), 1);
    // About (12, 6) by 2 and 0.5: x 10 goes to 12 + 2 * (10 - 12) = 8 and 14 to 16, and y 5 goes
    // to 6 + 0.5 * (5 - 6) = 5.5 and 7 to 6.5.
    expectBox(shape.getBoundingBox(), 8, 5.5, 16, 6.5);

    // A quarter turn about the origin: the box stays the box of the turned corners.
    EXPECT_EQ(shape.applyMatrix(AQuickMatrix(0, 1, -1, 0, 0, 0)), 1);
    // The expected box is that of each point (x, y) taken to (-y, x): corner (8, 5.5) goes to
    // (-5.5, 8) and corner (16, 6.5) to (-6.5, 16).
    expectBox(shape.getBoundingBox(), -6.5, 8, -5.5, 16);

    // The matrix is what moved: the local box is untouched.
    expectBox(shape.getLocalBox(), 0, 0, 4, 2);
}

TEST(AFigureTest, GroupTransformsReachEveryChild)
{
    AGroup group;
    auto *a = new HostObjShape(AFRect(0, 0, 1, 1)), *b = new HostObjShape(AFRect(2, 2, 3, 4));
    ASSERT_EQ(group.insertChild(a), 1);
    ASSERT_EQ(group.insertChild(b), 1);
    // The union of (0, 0, 1, 1) and (2, 2, 3, 4).
    expectBox(group.getBoundingBox(), 0, 0, 3, 4);

    group.move(1, 1);
    expectBox(a->getBoundingBox(), 1, 1, 2, 2);
    expectBox(b->getBoundingBox(), 3, 3, 4, 5);
    group.scale(AFPoint(1, 1), 2, 2);
    // About (1, 1) by 2: a goes from (1, 1, 2, 2) to (1, 1, 3, 3) and b from (3, 3, 4, 5) to (5,
    // 5, 7, 9), so their union is (1, 1, 7, 9).
    expectBox(group.getBoundingBox(), 1, 1, 7, 9);

    // A child cannot have two parents.
    AGroup other;
    // Returns 0 while a still belongs to group; once detachChild frees it, the insert succeeds.
    EXPECT_EQ(other.insertChild(a), 0);
    EXPECT_EQ(group.detachChild(a), 1);
    EXPECT_EQ(other.insertChild(a), 1);
    EXPECT_EQ(a->getParent(), &other);
}

TEST(AFigureTest, CopiesCarryMatrixNameAndFlags)
{
    HostObjShape shape(AFRect(0, 0, 2, 2));
    shape.setName("leaf");
    shape.move(3, 4);
    shape.setObjectFlags(kObjHidden, 1);
    shape.value = 42;
    std::unique_ptr<AObject> copy(shape.duplicate());
    auto* twin = dynamic_cast<HostObjShape*>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(std::tuple(twin->getName(), twin->value, twin->hasObjectFlag(kObjHidden) != 0),
              std::tuple("leaf", 42, true));
    EXPECT_EQ(twin->getMatrix(), shape.getMatrix());
    // The local box (0, 0, 2, 2) moved by (3, 4) through the copied matrix.
    expectBox(twin->getBoundingBox(), 3, 4, 5, 6);
}
