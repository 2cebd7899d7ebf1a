// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the small dialogs read and answer, free of any widget: whole numbers typed into an edit,
// the package list of the new-file dialog, and that dialog's answer.

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// A decimal whole number: leading spaces, one sign, digits, nothing after them, within the
// 32-bit signed range. Nothing otherwise.
std::optional<int> WholeNumber(const std::string &text);

// One line NAME=COUNT of the package list.
struct TPackageEntry {
  std::string name;   // the text before the first '=', never empty
  std::string value;  // the text after the name and the '='

  friend bool operator==(const TPackageEntry &, const TPackageEntry &) = default;
};

// Splits code page 1251 lines into entries, decoded to UTF-8. Lines end at CR LF, CR or LF; a
// line end at the very end does not start another entry. A line without a name (no '=', or
// nothing before it; an empty line) is no entry: its program could not be opened again.
std::vector<TPackageEntry> ParsePackageList(const std::string &cp1251Text);

// The pin count an entry's value gives: the value as a whole number, or 14 when it is not one.
// A count below 1 would build a program without pins, and one above kMaxPinCount a program
// whose file would not open again, so they give 14 as well.
int PackagePinCount(const std::string &value);

// What the user confirmed in the new-file dialog.
struct TNewFileAnswer {
  std::string package;      // the chosen package's name
  std::string description;  // "package, chip, group, surname"
  int pins = 0;             // the package's pin count
  std::string file;         // "group_surname.cfa", no directory

  friend bool operator==(const TNewFileAnswer &, const TNewFileAnswer &) = default;
};

}  // namespace vantorel
