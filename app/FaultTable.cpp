// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FaultTable.h"

namespace vantorel {
namespace {

const char *ClassText(lab::TFaultClass faultClass) {
  switch (faultClass) {
    case lab::TFaultClass::Detected:
      return "обнаружена";
    case lab::TFaultClass::Missed:
      return "пропущена";
    case lab::TFaultClass::Untestable:
      return "непроверяемая";
  }
  return "";
}

}  // namespace

lab::TReportTable FaultTable(const std::string &title) {
  return lab::TReportTable{title, {"Неисправность", "Класс", "Подсказка или причина"}, {}};
}

void AddFaultRow(lab::TReportTable &table, const std::string &fault, lab::TFaultClass faultClass,
                 const std::string &note) {
  table.rows.push_back({fault, ClassText(faultClass), note});
}

}  // namespace vantorel
