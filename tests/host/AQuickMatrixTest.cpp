/*
 * Tests the affine matrix and rectangle helpers: a product applies its left factor first, an
 * inverse undoes a composed chain, and a transformed rectangle becomes the bounds of its turned
 * corners.
 */
#include "host/core/AQuickMatrix.h"

#include <gtest/gtest.h>

TEST(AQuickMatrixTest, ProductAppliesTheLeftMatrixFirst)
{
    const AQuickMatrix move = AQuickMatrix::translation(10, 0);
    const AQuickMatrix scale = AQuickMatrix::scaling(2, 2);
    // Translation first takes (1,1) to (11,1) and doubling then gives (22,2); in the other order
    // doubling gives (2,2) and the shift gives (12,2).
    EXPECT_EQ((move * scale).transform(AFPoint(1, 1)), AFPoint(22, 2));
    EXPECT_EQ((scale * move).transform(AFPoint(1, 1)), AFPoint(12, 2));
    const AQuickMatrix m(1, 2, 3, 4, 5, 6);
    // With x and y both 1, the first, third and fifth values add into x and the others add into y.
    EXPECT_EQ(m.transform(AFPoint(1, 1)), AFPoint(1 + 3 + 5, 2 + 4 + 6));
}

TEST(AQuickMatrixTest, InverseUndoesTheTileChain)
{
    // Device tile -> flipped rows -> tile offset -> object placement, and back.
    const double th = 64;
    const AQuickMatrix flip(1, 0, 0, -1, 0, th);
    const AQuickMatrix object(0.01, 0, 0, 0.01, 2.5, -1.0);
    const AQuickMatrix chain = flip * AQuickMatrix::translation(128, 64) * object;
    ASSERT_TRUE(chain.isInvertible());
    const AQuickMatrix drawing = chain.inverse();
    EXPECT_TRUE((chain * drawing).isClose(AQuickMatrix()));
    const AFPoint device(3, 5);
    const AFPoint back = drawing.transform(chain.transform(device));
    EXPECT_NEAR(back.x, 3, 1e-9);
    EXPECT_NEAR(back.y, 5, 1e-9);
    // Device row 0 is the tile's last pixel row.
    EXPECT_NEAR(chain.transform(AFPoint(0, 0)).y, (64 + th) * 0.01 - 1.0, 1e-12);

    EXPECT_FALSE(AQuickMatrix(1, 2, 2, 4, 0, 0).isInvertible());
    // The rows are multiples, so the determinant 1*4-2*2 is zero, and inverse then returns the
    // identity.
    EXPECT_TRUE(AQuickMatrix(1, 2, 2, 4, 0, 0).inverse().isIdentity());
}

TEST(AQuickMatrixTest, RectanglesBecomeTheBoundsOfTheirCorners)
{
    const AFRect r(0, 0, 2, 1);
    // A quarter turn maps corner (2,0) to (0,2) and corner (0,1) to (-1,0), so the bounds span x
    // from -1 to 0 and y from 0 to 2.
    const AFRect turned = AQuickMatrix::rotation(3.141592653589793 / 2).transform(r);
    EXPECT_NEAR(turned.left, -1, 1e-12);
    EXPECT_NEAR(turned.right, 0, 1e-12);
    EXPECT_NEAR(turned.top, 0, 1e-12);
    EXPECT_NEAR(turned.bottom, 2, 1e-12);

    AFRect box(1, 1, 3, 2);
    box.InflateRect(0.25, 0.25);
    EXPECT_EQ(box, AFRect(0.75, 0.75, 3.25, 2.25));
    EXPECT_TRUE(AFRect(0, 0, 0, 5).IsRectEmpty());
    EXPECT_EQ(AFRect().Union(box), box);
    EXPECT_TRUE(ARect(0, 0, 4, 4).Intersect(ARect(5, 5, 6, 6)).IsRectEmpty());
}
