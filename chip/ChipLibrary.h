// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The chip library: every chip description (*.chip) of a directory, found by the chip's name or
// by the name of an equivalent (its "alias" lines), as a student would type either.
//
// Names match whatever their case, and a Cyrillic letter matches the Latin letter it looks like
// (К and K, Р and P ...): series names are typed in either alphabet, often mixed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chip/ChipModel.h"

namespace vantorel::chip {

// The form two names are compared in: upper case, Cyrillic look-alikes as Latin letters.
std::string ChipNameKey(std::string_view name);

// The name is the chip's own or one of its equivalents'.
bool NamesChip(const TChipModel &chip, std::string_view name);

struct TChipLibrary {
  std::vector<TChipModel> chips;      // in natural order of their names (7400, 7402, 74138)
  std::vector<std::string> problems;  // one line per file that could not be read
};

// Every description in dir (ending in '/').
TChipLibrary LoadChipLibrary(const std::string &dir);

// What a search field finds: every word of query (split at blanks), compared as names are, is
// part of the chip's name, an equivalent's or a word of its English or Russian title. An empty
// query finds every chip.
bool ChipMatchesSearch(const TChipModel &chip, std::string_view query);

// The chip the name names, or nullptr.
const TChipModel *FindChip(const std::vector<TChipModel> &chips, std::string_view name);

// The chip of dir the name names: its own file when the name is a chip's, else the library is
// searched for an equivalent. On failure error says why.
std::optional<TChipModel> LoadLibraryChip(const std::string &dir, const std::string &name,
                                          std::string &error);

// "7400 (К155ЛА3, К555ЛА3)": the name and its equivalents, for lists.
std::string ChipNameWithAliases(const TChipModel &chip);

// "7400 (К155ЛА3, К555ЛА3) — Quad 2-input NAND gate": a line of a list to pick a chip from.
std::string ChipListLine(const TChipModel &chip);

// "7400 (К155ЛА3, К555ЛА3) — Четыре логических элемента 2И-НЕ": the same line for a Russian
// list, with the English title where the chip has no Russian one.
std::string ChipListLineRussian(const TChipModel &chip);

}  // namespace vantorel::chip
