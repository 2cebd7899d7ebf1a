// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/qt/QtCanvas.h"

namespace vantorel {
namespace {

constexpr TColor kPink = 0x9999FF;
constexpr TColor kYellow = 0x99FFFF;

// A white image with a canvas on it; the painter ends before the pixels are read.
class QtCanvasTest : public ::testing::Test {
 protected:
  QtCanvasTest() : image(60, 40, QImage::Format_RGB32) { image.fill(Qt::white); }

  template <typename Draw>
  void Paint(Draw draw) {
    QPainter painter(&image);
    TQtCanvas canvas(painter);
    draw(canvas);
  }

  // Pixels outside rect that are no longer white.
  int ChangedOutside(const QRect &rect) const {
    int changed = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (!rect.contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255)) ++changed;
    return changed;
  }

  QImage image;
};

TEST_F(QtCanvasTest, ColoursAreBlueGreenRedWithRedInTheLowByte) {
  EXPECT_EQ(QtColorOf(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(QtColorOf(0x99FF99), QColor(0x99, 0xFF, 0x99));
  EXPECT_EQ(QtColorOf(clMaroon), QColor(0x80, 0, 0));
  EXPECT_EQ(QtColorOf(0x00123456), QColor(0x56, 0x34, 0x12));
}

TEST_F(QtCanvasTest, FontsKeepNameStyleAndTakePointsAtNinetySixDots) {
  TFont font;
  font.Name = "DejaVu Sans";
  font.Size = 14;
  font.Bold = true;
  font.Underline = true;
  const QFont qt = QtFontOf(font);
  EXPECT_EQ(qt.family(), "DejaVu Sans");
  EXPECT_EQ(qt.pixelSize(), 19);
  EXPECT_TRUE(qt.bold());
  EXPECT_TRUE(qt.underline());
  font.Size = 0;
  EXPECT_EQ(QtFontOf(font).pixelSize(), 1) << "a zero size still draws";
}

TEST_F(QtCanvasTest, FillRectPaintsExactlyTheRectangleInTheBrushColour) {
  Paint([](TCanvas &canvas) {
    canvas.SetBrushColor(kPink);
    canvas.FillRect({10, 5, 20, 15});
  });
  EXPECT_EQ(QColor(image.pixel(10, 5)), QtColorOf(kPink));
  EXPECT_EQ(QColor(image.pixel(19, 14)), QtColorOf(kPink));
  EXPECT_EQ(ChangedOutside(QRect(10, 5, 10, 10)), 0) << "right and bottom are exclusive";
}

TEST_F(QtCanvasTest, TextRectFillsItsClipAndWritesNothingOutsideIt) {
  const QRect clip(5, 5, 20, 12);
  Paint([](TCanvas &canvas) {
    canvas.SetBrushColor(kYellow);
    canvas.Font().Name = "DejaVu Sans";
    canvas.Font().Size = 14;
    canvas.Font().Color = clBlack;
    canvas.TextRect({5, 5, 25, 17}, 8, 7, "WWWWWWWW");
  });
  EXPECT_EQ(ChangedOutside(clip), 0);
  int dark = 0;
  for (int y = clip.top(); y <= clip.bottom(); ++y)
    for (int x = clip.left(); x <= clip.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 10) << "the text is drawn inside the clip";
  EXPECT_EQ(QColor(image.pixel(5, 5)), QtColorOf(kYellow)) << "the clip is filled";
}

TEST_F(QtCanvasTest, LinesUseThePenColourAndWidth) {
  Paint([](TCanvas &canvas) {
    canvas.SetPenColor(clMaroon);
    canvas.SetPenWidth(3);
    canvas.MoveTo(10, 20);
    canvas.LineTo(50, 20);
  });
  for (int y : {19, 20, 21}) EXPECT_EQ(QColor(image.pixel(30, y)), QtColorOf(clMaroon)) << y;
  EXPECT_EQ(image.pixel(30, 17), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(30, 23), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace vantorel
