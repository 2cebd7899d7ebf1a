// SPDX-License-Identifier: GPL-3.0-or-later
#include "timing/qt/TimingDiagramExport.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>

#include "files/CFAFileUnitDisk.h"
#include "timing/qt/TimingDiagramPainter.h"

namespace vantorel {
namespace {

// The raster engine draws reliably only within 16-bit coordinates, and a picture must fit in
// memory: beyond these a PNG is refused and SVG, which has no such limits, is the way.
constexpr int kMaxImageSide = 32767;
constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

bool EndsWithNoCase(const std::string &text, const std::string &tail) {
  if (text.size() < tail.size()) return false;
  return std::equal(
      tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
      [](char lower, char c) { return std::tolower(static_cast<unsigned char>(c)) == lower; });
}

QByteArray RenderSvg(const TTimingDiagramPainter &diagram, const std::string &title) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(diagram.Size());
  // The generator gives the size in millimetres; at the CSS pixel's 96 per inch a viewer shows
  // the diagram as large as the PNG.
  generator.setResolution(96);
  generator.setViewBox(QRect(QPoint(0, 0), diagram.Size()));
  // The generator writes the title into its XML as it stands.
  generator.setTitle(
      QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())).toHtmlEscaped());
  QPainter painter(&generator);
  diagram.Paint(painter);
  painter.end();
  return bytes;
}

std::optional<QByteArray> RenderPng(const TTimingDiagramPainter &diagram, std::string &error) {
  const QSize size = diagram.Size();
  if (size.width() > kMaxImageSide || size.height() > kMaxImageSide ||
      static_cast<qint64>(size.width()) * size.height() > kMaxImagePixels) {
    error = "the diagram would be " + std::to_string(size.width()) + " x " +
            std::to_string(size.height()) + " pixels, too large for PNG; write it as SVG";
    return std::nullopt;
  }
  QImage image(size, QImage::Format_RGB32);
  if (image.isNull()) {
    error = "not enough memory for a picture of " + std::to_string(size.width()) + " x " +
            std::to_string(size.height()) + " pixels";
    return std::nullopt;
  }
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    diagram.Paint(painter);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!image.save(&buffer, "PNG")) {
    error = "the picture could not be encoded as PNG";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<TDiagramFormat> DiagramFormatOf(const std::string &path) {
  if (EndsWithNoCase(path, ".svg")) return TDiagramFormat::Svg;
  if (EndsWithNoCase(path, ".png")) return TDiagramFormat::Png;
  return std::nullopt;
}

bool ExportTimingDiagram(const TTimeline &timeline, const std::string &title,
                         const std::string &path, std::string &error) {
  const auto format = DiagramFormatOf(path);
  if (!format) {
    error = "a diagram is written as .svg or .png";
    return false;
  }
  const TTimingDiagramPainter diagram(timeline, title);
  QByteArray bytes;
  if (*format == TDiagramFormat::Svg) {
    bytes = RenderSvg(diagram, title);
  } else {
    auto png = RenderPng(diagram, error);
    if (!png) return false;
    bytes = std::move(*png);
  }
  return ReplaceFileContents(path, std::string_view(bytes.constData(), bytes.size()), error);
}

}  // namespace vantorel
