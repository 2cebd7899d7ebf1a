// SPDX-License-Identifier: GPL-3.0-or-later
// Every seed file of the fuzzers, fed to the checks the fuzzers run: each input a fuzzer once
// found stays a regression test of the normal build.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzChecks.h"

namespace vantorel::fuzz {
namespace {

std::vector<std::filesystem::path> SeedFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto &entry :
       std::filesystem::directory_iterator(VANTOREL_SOURCE_DIR "/tests/data/fuzz-seeds")) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzSeeds, EverySeedPassesEveryCheck) {
  const std::vector<std::filesystem::path> seeds = SeedFiles();
  // A moved folder must not pass as an empty one.
  ASSERT_FALSE(seeds.empty());
  for (const std::filesystem::path &seed : seeds) {
    SCOPED_TRACE(seed.filename().string());
    const std::string bytes = ReadBytes(seed);
    if (seed.extension() == ".chip") {
      EXPECT_EQ(CheckChipDescription(bytes), "");
    } else {
      EXPECT_EQ(CheckTagReader(bytes), "");
      EXPECT_EQ(CheckCfaRoundTrip(bytes), "");
    }
  }
}

}  // namespace
}  // namespace vantorel::fuzz
