// The page a designer looks at: objects drawn where the document puts them, the sheet and the
// desk around it, the area grown for objects beyond the sheet, and a drag's move coming back
// with one Undo.
#include "host/model/APagePicture.h"

#include "host/model/ABitmap.h"
#include "host/model/ADatabase.h"
#include "host/model/ADocument.h"
#include "host/model/AOffscreenDevice.h"
#include "host/model/AUROP_MoveObject.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kWhite{255, 255, 255}, kDesk{0xb8, 0xb8, 0xb8}, kRed{250, 10, 10};

// A bitmap of one colour, width x height inches at 10 dpi, its top-left corner at (x, y).
ABitmap* solid(double x, double y, int width, int height, Rgb colour)
{
    auto* bitmap = new ABitmap();
    EXPECT_EQ(bitmap->createBitmap(width * 10, height * 10, 10.0, 10.0, 24, 1, 3, 0, nullptr), 1);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height * 100; ++i)
        pixels.insert(pixels.end(), colour.begin(), colour.end());
    bitmap->writeData(ARect(0, 0, width * 10, height * 10), pixels.data(), -1);
    bitmap->move(x, y);
    return bitmap;
}

// The colour the page picture shows at document point (x, y).
Rgb at(const AOffscreenDevice& page, const AFRect& area, double zoom, double x, double y)
{
    const uint8_t* p = page.pixel(int((x - area.left) * zoom), int((y - area.top) * zoom));
    EXPECT_NE(p, nullptr) << x << ", " << y << " is off the picture";
    return p ? Rgb{p[0], p[1], p[2]} : Rgb{};
}

}  // namespace

TEST(APagePictureTest, ObjectsShowWhereTheyStandOnTheSheetAndMovesUndoAsOneStep)
{
    ADocument document;
    ADatabase& database = *document.getDatabase(0);
    ABitmap* card = solid(2, 3, 2, 1, kRed);
    ASSERT_TRUE(database.insertObject(card));
    // Far off the sheet, to the right and below: the area grows to show it.
    ASSERT_TRUE(database.insertObject(solid(12, 14, 1, 1, kRed)));
    const AFRect area = APagePicture::areaOf(database);
    EXPECT_EQ(area, AFRect(-0.5, -0.5, 13.5, 15.5));

    const double zoom = 10;
    auto page = APagePicture::draw(database, area, zoom);
    ASSERT_EQ(std::pair(page->getWidth(), page->getHeight()), std::pair(140, 160));
    struct Case {
        const char* what;
        double x, y;
        Rgb colour;
    };
    const std::vector<Case> cases = {
        {"the card's top-left corner", 2.05, 3.05, kRed},  {"the card's far corner", 3.95, 3.95, kRed},
        {"just left of the card", 1.95, 3.5, kWhite},      {"just below the card", 3, 4.05, kWhite},
        {"the desk above the sheet", 4, -0.25, kDesk},     {"the desk right of the sheet", 9, 5, kDesk},
        {"the object beyond the sheet", 12.5, 14.5, kRed}, {"the sheet's last inch", 8.45, 10.95, kWhite},
    };
    for (const Case& c : cases)
        EXPECT_EQ(at(*page, area, zoom, c.x, c.y), c.colour) << c.what;

    // A drag of both objects is one step: one Undo puts both back.
    AUndoList& history = document.getUndoList();
    const int steps = history.undoCount();
    history.beginStep("Move");
    AUROP_MoveObject::moveByUser(*card, 1.5, -1);
    AUROP_MoveObject::moveByUser(*static_cast<AFigure*>(database.getChildren().GetTail()), 1.5, -1);
    history.endStep();
    EXPECT_EQ(card->getBoundingBox(), AFRect(3.5, 2, 5.5, 3));
    page = APagePicture::draw(database, APagePicture::areaOf(database), zoom);
    EXPECT_EQ(at(*page, APagePicture::areaOf(database), zoom, 3.55, 2.05), kRed);
    ASSERT_EQ(history.undoCount(), steps + 1);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(card->getBoundingBox(), AFRect(2, 3, 4, 4));
    EXPECT_EQ(static_cast<AObject*>(database.getChildren().GetTail())->getBoundingBox(),
              AFRect(12, 14, 13, 15));
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(card->getBoundingBox(), AFRect(3.5, 2, 5.5, 3));
}

TEST(APagePictureTest, AZoomTooLargeForThePictureIsLoweredToFit)
{
    const AFRect area(-0.5, -0.5, 20.5, 11.5);
    EXPECT_DOUBLE_EQ(APagePicture::fittedZoom(area, 100), 100);
    EXPECT_DOUBLE_EQ(APagePicture::fittedZoom(area, 1000), APagePicture::kLargestSide / 21.0);
}
