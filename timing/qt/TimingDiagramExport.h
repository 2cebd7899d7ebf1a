// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A timing diagram written as an SVG or a PNG file.

#include <optional>
#include <string>

#include "timing/TimingDiagram.h"

namespace vantorel {

enum class TDiagramFormat { Svg, Png };

// The format a file name asks for by its extension (.svg or .png, in any case); nothing for any
// other name.
std::optional<TDiagramFormat> DiagramFormatOf(const std::string &path);

// Draws timeline (see TTimingDiagramPainter) into path in the format its extension names. The
// file is replaced whole or not at all. False with error set when the name has another
// extension, a PNG would be too large to hold in memory, or the file cannot be written (the
// system's words). Needs a QGuiApplication.
bool ExportTimingDiagram(const TTimeline &timeline, const std::string &title,
                         const std::string &path, std::string &error);

}  // namespace vantorel
