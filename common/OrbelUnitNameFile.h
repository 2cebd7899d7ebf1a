// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TNameFile: the path of the current test file split into directory, base name and extension.

#include <string>
#include <string_view>

namespace vantorel {

class TNameFile {
 public:
  std::string BaseName;  // file name without directory and extension
  std::string Ext;       // extension, without the dot
  std::string Dir;       // directory with its trailing separator, or empty

  // Replaces all three fields by the parts of path. The path is trimmed of leading and trailing
  // spaces and control characters and its ASCII capitals are lowered (other letters stay). The
  // extension is what follows the last dot of the last path part; '/' and '\' both separate
  // directories. A last part without a dot leaves the whole lowered path in BaseName, with Dir
  // and Ext empty.
  void SetFullName(std::string_view path);
  // Dir + BaseName + "." + Ext; the dot is always there.
  std::string FullName() const;
};

}  // namespace vantorel
