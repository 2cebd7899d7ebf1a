// SPDX-License-Identifier: GPL-3.0-or-later
#include "timing/qt/TimingDiagramPainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vantorel {
namespace {

// Lays out a timeline on a fixed pixel grid and paints it. The constructor measures the texts once
// and settles the names column, the spacing of step numbers, the legend's top and the whole size;
// Paint and its helpers then read those results and change no member. CellRect is the shared
// source of positions: header, names, tints, traces and configuration lines all take their
// coordinates from it. The legend is wrapped by LegendPlaces both when measuring and when
// painting, so the two must keep using the same font.
constexpr int kMargin = 12;
constexpr int kTitleHeight = 28;
constexpr int kNumbersHeight = 20;
constexpr int kStepWidth = 28;
constexpr int kRowHeight = 26;
constexpr int kLevelInset = 6;  // between a cell's edge and the level drawn nearest to it
constexpr int kNameGap = 8;
// The legend is wrapped at this width or wider, so a timeline with few steps still gets a readable
// legend and the picture grows to hold it.
constexpr int kMinLegendWidth = 560;
constexpr int kLegendRowHeight = 22;
constexpr int kLegendSampleWidth = 30;
constexpr int kLegendItemGap = 22;
constexpr int kFontPixels = 12;
constexpr int kSmallFontPixels = 9;

const QColor kBackground(255, 255, 255);
const QColor kText(30, 30, 30);
const QColor kRowLine(215, 215, 215);
const QColor kStepLine(238, 238, 238);
const QColor kDriven(31, 78, 156);
const QColor kExpected(40, 40, 40);
const QColor kBandFill(228, 228, 228);
const QColor kBandEdge(160, 160, 160);
const QColor kMatchTint(210, 240, 210);
const QColor kMismatchTint(248, 196, 196);
const QColor kMismatchRead(214, 39, 40);
const QColor kUncheckedRead(120, 120, 120);
const QColor kConfigLine(255, 140, 0);
const QColor kPullUp(110, 110, 110);

constexpr double kTraceWidth = 2.0;

QString Text(const std::string &utf8) {
  // The length is passed explicitly, so the conversion does not stop at a zero byte inside the
  // string.
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Flat caps end a line exactly at the cell's edge, where Qt's default square cap would run half
// the pen's width into the next cell. Miter joins keep the corners of the waveforms square.
QPen Pen(const QColor &colour, double width, Qt::PenStyle style = Qt::SolidLine) {
  QPen pen(colour, width, style);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// The legend's entries, in the order they are drawn.
enum class TLegendMark { Driven, Expected, Band, Match, Mismatch, Unchecked, PullUp, Config };

struct TLegendEntry {
  TLegendMark mark;
  const char *text;
};

// PaintLegend pairs entry i with place i from LegendPlaces, so the order here is also the drawing
// order. The texts are UTF-8 and go through Text before they are measured or drawn.
constexpr std::array<TLegendEntry, 8> kLegend = {{
    {TLegendMark::Driven, "подаётся тестером"},
    {TLegendMark::Expected, "ожидается"},
    {TLegendMark::Band, "x: не подаётся и не проверяется"},
    {TLegendMark::Match, "совпало"},
    {TLegendMark::Mismatch, "не совпало (красным: прочитано)"},
    {TLegendMark::Unchecked, "прочитано без проверки"},
    {TLegendMark::PullUp, "подтягивающий резистор"},
    {TLegendMark::Config, "переназначение выводов"},
}};

// Where each legend entry goes, its rows wrapped at width; returns the rows' count.
int LegendPlaces(const QFontMetricsF &metrics, int width, std::vector<QPointF> *places) {
  // With places null the function just counts rows, which is how the constructor reserves height.
  // Example at width 560 with texts 100 wide: each item takes 30 + 6 + 100 = 136, so items start
  // at 0, 158 and 316; a fourth at 474 would end at 610, so it goes to x 0, y 22.
  double x = 0;
  int row = 0;
  for (const TLegendEntry &entry : kLegend) {
    const double itemWidth = kLegendSampleWidth + 6 + metrics.horizontalAdvance(Text(entry.text));
    // The x > 0 test keeps an item wider than the whole row on the row it starts, instead of
    // leaving an empty row above it. The gap after an item is not counted against the width.
    if (x > 0 && x + itemWidth > width) {
      x = 0;
      ++row;
    }
    if (places) places->push_back({x, static_cast<double>(row * kLegendRowHeight)});
    x += itemWidth + kLegendItemGap;
  }
  return row + 1;
}

// Adds the run of cells from `from` to `to` (step indexes, inclusive) of one row to path as one
// rectangle between top and bottom.
void AddRun(QPainterPath &path, const TTimingDiagramPainter &layout, int pin, int from, int to,
            double top, double bottom) {
  // Just the left and right edges come from the cells; the caller chooses the heights, so tints
  // fill the row while bands stay between the two levels.
  const QRectF first = layout.CellRect(pin, from);
  const QRectF last = layout.CellRect(pin, to);
  path.addRect(QRectF(QPointF(first.left(), top), QPointF(last.right(), bottom)));
}

// Calls add(from, to) for every run of consecutive steps of row pin whose samples pass test.
template <typename Test, typename Add>
void ForEachRun(const TPinTimeline &row, Test test, Add add) {
  // Samples that pass at steps 2, 3, 4 and 7 give add(2, 4) and add(7, 7). Runs never overlap or
  // touch, so rectangles added to one path cannot cancel each other under Qt's default odd-even
  // fill.
  const int count = static_cast<int>(row.Samples.size());
  for (int step = 0; step < count;) {
    if (!test(row.Samples[step])) {
      ++step;
      continue;
    }
    const int from = step;
    while (step + 1 < count && test(row.Samples[step + 1])) ++step;
    add(from, step);
    // The sample after the run has already failed the test or lies past the end; the next pass
    // starts there.
    ++step;
  }
}

// Anything other than Level1 lands on the low line, LevelX included, so callers must rule out
// LevelX first.
double LevelY(const QRectF &cell, TLevel level) {
  return level == Level1 ? TTimingDiagramPainter::HighY(cell) : TTimingDiagramPainter::LowY(cell);
}

// The mark may leave its own pen on the painter; PaintLegend sets the text pen again after each
// call.
void DrawLegendMark(QPainter &painter, TLegendMark mark, const QRectF &box) {
  const double high = box.top() + 4;
  const double low = box.bottom() - 4;
  const double mid = box.center().y();
  switch (mark) {
    case TLegendMark::Driven:
    case TLegendMark::Expected: {
      QPainterPath wave;
      wave.moveTo(box.left(), low);
      wave.lineTo(box.center().x(), low);
      wave.lineTo(box.center().x(), high);
      wave.lineTo(box.right(), high);
      painter.strokePath(wave, Pen(mark == TLegendMark::Driven ? kDriven : kExpected, kTraceWidth));
      break;
    }
    case TLegendMark::Band:
      painter.fillRect(QRectF(box.left(), high, box.width(), low - high), kBandFill);
      painter.setPen(Pen(kBandEdge, 1));
      painter.drawLine(QPointF(box.left(), high), QPointF(box.right(), high));
      painter.drawLine(QPointF(box.left(), low), QPointF(box.right(), low));
      break;
    case TLegendMark::Match:
      painter.fillRect(box, kMatchTint);
      break;
    case TLegendMark::Mismatch:
      painter.fillRect(box, kMismatchTint);
      painter.setPen(Pen(kMismatchRead, kTraceWidth));
      painter.drawLine(QPointF(box.left(), mid), QPointF(box.right(), mid));
      break;
    case TLegendMark::Unchecked:
      painter.setPen(Pen(kUncheckedRead, 1.5, Qt::DashLine));
      painter.drawLine(QPointF(box.left(), mid), QPointF(box.right(), mid));
      break;
    case TLegendMark::PullUp: {
      QFont small = painter.font();
      small.setPixelSize(kSmallFontPixels);
      // The small font must not leak out, because the legend's text is drawn with the painter's
      // current font right after this mark.
      painter.save();
      painter.setFont(small);
      painter.setPen(kPullUp);
      painter.drawText(box, Qt::AlignRight | Qt::AlignTop, "R");
      painter.restore();
      break;
    }
    case TLegendMark::Config:
      painter.setPen(Pen(kConfigLine, kTraceWidth, Qt::DashLine));
      painter.drawLine(QPointF(box.center().x(), box.top()),
                       QPointF(box.center().x(), box.bottom()));
      break;
  }
}

}  // namespace

TTimingDiagramPainter::TTimingDiagramPainter(const TTimeline &timeline, std::string title)
    : timeline_(timeline), title_(std::move(title)) {
  font_.setFamily("DejaVu Sans");
  // A size in pixels rather than points keeps the text in proportion to the pixel grid, whatever
  // the resolution of the paint device.
  font_.setPixelSize(kFontPixels);
  const QFontMetricsF metrics(font_);

  double widest = 0;
  for (const TPinTimeline &row : timeline_.Pins) {
    widest = std::max(widest, metrics.horizontalAdvance(Text(row.Name)));
  }
  const double numberWidth =
      metrics.horizontalAdvance(QString::number(static_cast<int>(timeline_.Pins.size())));
  // Holds the number, a gap and the widest name, rounded up, plus two gaps that keep names clear
  // of the first cell. PaintNames measures the number column in the same way and must stay in step
  // with this.
  nameWidth_ = static_cast<int>(std::ceil(numberWidth + kNameGap + widest)) + 2 * kNameGap;

  // Step numbers are written where they fit: on every 1st, 2nd, 5th, 10th, 20th ... step.
  const int lastNumber = timeline_.Steps.empty() ? 1 : timeline_.Steps.back().Number;
  // The last step's number stands for the widest label; the extra 6 pixels keep neighbouring
  // labels apart.
  const double labelWidth = metrics.horizontalAdvance(QString::number(lastNumber)) + 6;
  // Tries 1, 2, 5, 10, 20 and so on until the steps between two labels are wide enough. For a
  // label 60 wide, 28 and 56 are too narrow and 5 * 28 = 140 fits, so labelEvery_ becomes 5. A
  // label that fits one step skips the loop and leaves it at 1.
  for (int scale = 1; labelEvery_ * kStepWidth < labelWidth; scale *= 10) {
    for (const int factor : {1, 2, 5}) {
      labelEvery_ = factor * scale;
      if (labelEvery_ * kStepWidth >= labelWidth) break;
    }
  }

  const int stepsWidth = static_cast<int>(timeline_.Steps.size()) * kStepWidth;
  const int contentWidth = nameWidth_ + stepsWidth;
  const int titleWidth = static_cast<int>(std::ceil(metrics.horizontalAdvance(Text(title_))));
  const int legendWidth = std::max(contentWidth, kMinLegendWidth);
  const int legendRows = LegendPlaces(metrics, legendWidth, nullptr);
  const int width = std::max({contentWidth, legendWidth, titleWidth}) + 2 * kMargin;
  // The sum of everything above the legend. With 14 pins it is 12 + 28 + 20 + 14 * 26 + 12 = 436,
  // and two legend rows then give a height of 436 + 44 + 12 = 492.
  legendTop_ = kMargin + kTitleHeight + kNumbersHeight +
               static_cast<int>(timeline_.Pins.size()) * kRowHeight + kMargin;
  size_ = QSize(width, legendTop_ + legendRows * kLegendRowHeight + kMargin);
}

// Pure arithmetic with no range check, so it also works for a timeline without pins. With
// nameWidth_ 80, pin 2 and step 3 give x = 12 + 80 + 84 = 176 and y = 60 + 52 = 112; inside that
// cell the high level is at 118 and the low one at 132.
QRectF TTimingDiagramPainter::CellRect(int pinIndex, int stepIndex) const {
  return QRectF(kMargin + nameWidth_ + stepIndex * kStepWidth,
                kMargin + kTitleHeight + kNumbersHeight + pinIndex * kRowHeight, kStepWidth,
                kRowHeight);
}

double TTimingDiagramPainter::HighY(const QRectF &cell) {
  return cell.top() + kLevelInset;
}
double TTimingDiagramPainter::LowY(const QRectF &cell) {
  return cell.bottom() - kLevelInset;
}

// The background must come first, since it covers the whole area. The save and restore pair gives
// the caller back its font and pen.
void TTimingDiagramPainter::Paint(QPainter &painter) const {
  painter.save();
  painter.setFont(font_);
  painter.fillRect(QRect(QPoint(0, 0), size_), kBackground);
  PaintHeader(painter);
  PaintCells(painter);
  PaintNames(painter);
  PaintLegend(painter);
  painter.restore();
}

void TTimingDiagramPainter::PaintHeader(QPainter &painter) const {
  painter.setPen(kText);
  QFont bold = font_;
  bold.setBold(true);
  painter.setFont(bold);
  painter.drawText(QRectF(kMargin, kMargin, size_.width() - 2 * kMargin, kTitleHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, Text(title_));
  painter.setFont(font_);
  const int steps = static_cast<int>(timeline_.Steps.size());
  for (int step = 0; step < steps; ++step) {
    const int number = timeline_.Steps[step].Number;
    // Step 1 is labelled even when labelEvery_ is larger, so with 5 the labels read 1, 5, 10. The
    // test uses the step's own Number, not its index.
    if (number != 1 && number % labelEvery_ != 0) continue;
    const QRectF cell = CellRect(0, step);
    // A label may spread over the unlabelled steps to its right, which is what labelEvery_ made
    // room for.
    const double span = labelEvery_ * kStepWidth;
    painter.drawText(QRectF(cell.left(), kMargin + kTitleHeight,
                            std::min<double>(span, size_.width()), kNumbersHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::number(number));
  }
}

void TTimingDiagramPainter::PaintNames(QPainter &painter) const {
  painter.setPen(kText);
  const QFontMetricsF metrics(font_);
  const double numberWidth =
      metrics.horizontalAdvance(QString::number(static_cast<int>(timeline_.Pins.size())));
  for (int pin = 0; pin < static_cast<int>(timeline_.Pins.size()); ++pin) {
    const TPinTimeline &row = timeline_.Pins[pin];
    const QRectF cell = CellRect(pin, 0);
    const QRectF numberBox(kMargin, cell.top(), numberWidth, cell.height());
    painter.drawText(numberBox, Qt::AlignRight | Qt::AlignVCenter, QString::number(row.Pin));
    const QRectF nameBox(numberBox.right() + kNameGap, cell.top(),
                         nameWidth_ - numberWidth - kNameGap, cell.height());
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, Text(row.Name));
  }
}

void TTimingDiagramPainter::PaintCells(QPainter &painter) const {
  const int pins = static_cast<int>(timeline_.Pins.size());
  const int steps = static_cast<int>(timeline_.Steps.size());
  // Without this, steps - 1 or pins - 1 would be -1 and the corners below would describe a cell
  // outside the grid. Past this point each row must hold a sample for each step, because Samples
  // is indexed by step.
  if (pins == 0 || steps == 0) return;
  const double left = CellRect(0, 0).left();
  const double right = CellRect(0, steps - 1).right();
  const double top = CellRect(0, 0).top();
  const double bottom = CellRect(pins - 1, 0).bottom();

  // Shapes are gathered by kind over all rows and painted afterwards, so the stacking order
  // depends on the kind and not on the row.
  QPainterPath match, mismatch, bands, bandEdges, driven, expected, misread, unchecked, rules;
  for (int pin = 0; pin < pins; ++pin) {
    const TPinTimeline &row = timeline_.Pins[pin];
    const QRectF rowBox = CellRect(pin, 0);
    ForEachRun(
        row, [](const TPinSample &s) { return s.Verdict == TPinVerdict::Match; },
        [&](int from, int to) {
          AddRun(match, *this, pin, from, to, rowBox.top(), rowBox.bottom());
        });
    ForEachRun(
        row, [](const TPinSample &s) { return s.Verdict == TPinVerdict::Mismatch; },
        [&](int from, int to) {
          AddRun(mismatch, *this, pin, from, to, rowBox.top(), rowBox.bottom());
        });
    ForEachRun(
        row, [](const TPinSample &s) { return s.Given() == LevelX; },
        [&](int from, int to) {
          const double high = HighY(rowBox);
          const double low = LowY(rowBox);
          AddRun(bands, *this, pin, from, to, high, low);
          const double x0 = CellRect(pin, from).left();
          const double x1 = CellRect(pin, to).right();
          bandEdges.moveTo(x0, high);
          bandEdges.lineTo(x1, high);
          bandEdges.moveTo(x0, low);
          bandEdges.lineTo(x1, low);
        });

    // The waveforms: a level joins the one before it by an edge when both are of one kind.
    const TPinSample *previous = nullptr;
    // Joining relies on the path's last point being the right end of the previous cell. At a row's
    // start, after a LevelX step or when the mode changes, that does not hold, and moveTo begins a
    // new piece so that no stray line crosses the gap.
    for (int step = 0; step < steps; ++step) {
      const TPinSample &sample = row.Samples[step];
      const QRectF cell = CellRect(pin, step);
      if (sample.Given() != LevelX) {
        QPainterPath &trace = sample.Mode == ModeOut ? driven : expected;
        const double y = LevelY(cell, sample.Given());
        if (previous != nullptr && previous->Given() != LevelX && previous->Mode == sample.Mode) {
          // Draws the vertical edge when the level changed; with an unchanged level it adds
          // nothing visible.
          trace.lineTo(cell.left(), y);
        } else {
          trace.moveTo(cell.left(), y);
        }
        trace.lineTo(cell.right(), y);
      }
      // A mismatch whose Result is LevelX keeps its red tint but gets no line, as there is no
      // level to show. Matching reads get just the tint.
      if (sample.Result != LevelX && sample.Verdict == TPinVerdict::Mismatch) {
        misread.moveTo(cell.left(), LevelY(cell, sample.Result));
        misread.lineTo(cell.right(), LevelY(cell, sample.Result));
      } else if (sample.Result != LevelX && sample.Verdict == TPinVerdict::NotJudged) {
        unchecked.moveTo(cell.left(), LevelY(cell, sample.Result));
        unchecked.lineTo(cell.right(), LevelY(cell, sample.Result));
      }
      previous = &sample;
    }
    rules.moveTo(left, rowBox.bottom());
    rules.lineTo(right, rowBox.bottom());
  }

  // Painted from back to front: tints, grid lines, bands that hide the step lines behind them,
  // then the traces. Read levels come last among these, so a misread line stays visible over the
  // waveform.
  painter.fillPath(match, kMatchTint);
  painter.fillPath(mismatch, kMismatchTint);
  QPainterPath stepRules;
  for (int step = 1; step < steps; ++step) {
    stepRules.moveTo(CellRect(0, step).left(), top);
    stepRules.lineTo(CellRect(0, step).left(), bottom);
  }
  painter.strokePath(stepRules, Pen(kStepLine, 1));
  rules.moveTo(left, top);
  rules.lineTo(right, top);
  painter.strokePath(rules, Pen(kRowLine, 1));
  painter.fillPath(bands, kBandFill);
  painter.strokePath(bandEdges, Pen(kBandEdge, 1));
  painter.strokePath(expected, Pen(kExpected, kTraceWidth));
  painter.strokePath(driven, Pen(kDriven, kTraceWidth));
  painter.strokePath(unchecked, Pen(kUncheckedRead, 1.5, Qt::DashLine));
  painter.strokePath(misread, Pen(kMismatchRead, kTraceWidth));

  QFont small = font_;
  small.setPixelSize(kSmallFontPixels);
  painter.setFont(small);
  painter.setPen(kPullUp);
  for (int pin = 0; pin < pins; ++pin) {
    for (int step = 0; step < steps; ++step) {
      if (!timeline_.Pins[pin].Samples[step].PullUp) continue;
      painter.drawText(CellRect(pin, step).adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignTop,
                       "R");
    }
  }
  painter.setFont(font_);

  QPainterPath configs;
  // Starts at 1, so a NewConfig on the first step draws nothing. The line marks the left edge of
  // the step that brings the new configuration and rises 10 pixels into the strip of step numbers.
  for (int step = 1; step < steps; ++step) {
    if (!timeline_.Steps[step].NewConfig) continue;
    configs.moveTo(CellRect(0, step).left(), top - kNumbersHeight / 2.0);
    configs.lineTo(CellRect(0, step).left(), bottom);
  }
  painter.strokePath(configs, Pen(kConfigLine, kTraceWidth, Qt::DashLine));
}

void TTimingDiagramPainter::PaintLegend(QPainter &painter) const {
  const QFontMetricsF metrics(font_);
  std::vector<QPointF> places;
  // A long title can make this width larger than the one the constructor wrapped at. A wider row
  // never needs more rows, so the reserved height is still enough.
  LegendPlaces(metrics, size_.width() - 2 * kMargin, &places);
  for (std::size_t i = 0; i < kLegend.size(); ++i) {
    const QPointF origin = places[i] + QPointF(kMargin, legendTop_);
    const QRectF sample(origin.x(), origin.y() + 3, kLegendSampleWidth, kLegendRowHeight - 6);
    DrawLegendMark(painter, kLegend[i].mark, sample);
    painter.setPen(kText);
    painter.drawText(QRectF(sample.right() + 6, origin.y(), size_.width(), kLegendRowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, Text(kLegend[i].text));
  }
}

std::string DiagramTitle(const std::string &fileName, const TTimeline &timeline) {
  std::string title = fileName;
  for (const std::string &part : {timeline.PackageName, timeline.Description}) {
    if (part.empty()) continue;
    // The separator goes in just when something precedes it, so an empty file name leaves no
    // leading dash. "a" with package "DIP14" and no description gives "a  —  DIP14".
    title += title.empty() ? "" : "  —  ";
    title += part;
  }
  return title;
}

}  // namespace vantorel
