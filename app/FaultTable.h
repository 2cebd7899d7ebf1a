// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report window's table of a chip's faults: the fault, its class and a hint or why, in the
// window's Russian.

#include <string>

#include "lab/Coverage.h"
#include "lab/ReportTable.h"

namespace vantorel {

// An empty table of faults under title.
lab::TReportTable FaultTable(const std::string &title);

// Adds one fault's row; note is the hint of a missed fault, why an untestable one is so, or
// which step detects a detected one.
void AddFaultRow(lab::TReportTable &table, const std::string &fault, lab::TFaultClass faultClass,
                 const std::string &note);

}  // namespace vantorel
