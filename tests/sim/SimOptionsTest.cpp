// SPDX-License-Identifier: GPL-3.0-or-later
// The virtual tester's command line and the assembly of chip, package and faults.

#include <gtest/gtest.h>

#include "sim/SimOptions.h"
#include "sim/Simulator.h"
#include "tests/support/Printable.h"

namespace vantorel::sim {
namespace {

struct TOptionCase {
  std::vector<std::string> args;
  std::string error;  // empty: accepted
};

void PrintTo(const TOptionCase &c, std::ostream *out) {
  *out << vantorel::test::Printable(c.args);
}

class SimOptionsParse : public testing::TestWithParam<TOptionCase> {};

TEST_P(SimOptionsParse, AcceptsOrNamesTheFault) {
  std::string error;
  auto options = ParseSimOptions(GetParam().args, error);
  if (GetParam().error.empty()) {
    EXPECT_TRUE(options) << error;
  } else {
    EXPECT_FALSE(options);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimOptionsParse,
    testing::Values(TOptionCase{{}, ""},
                    TOptionCase{{"--chip", "7474", "--package", "DIP16", "--old-model",
                                 "--no-pacing", "--stuck", "3=1", "--stuck", "5=0", "--late-reply",
                                 "20", "--trace-file", "/dev/null"},
                                ""},
                    TOptionCase{{"--chip"}, "--chip needs a value"},
                    TOptionCase{{"--stuck", "3"}, "--stuck takes PIN=0 or PIN=1"},
                    TOptionCase{{"--stuck", "0=1"}, "--stuck takes"},
                    TOptionCase{{"--stuck", "3=2"}, "--stuck takes"},
                    TOptionCase{{"--late-reply", "-5"}, "--late-reply takes"},
                    TOptionCase{{"--late-reply", "5ms"}, "--late-reply takes"},
                    TOptionCase{{"--tester-name", "elevenbytes"}, "at most 10 bytes"},
                    TOptionCase{{"--verbose"}, "unknown option \"--verbose\""}));

TEST(SimOptionsParse, CollectsFaultsAndTrace) {
  std::string error;
  auto o = ParseSimOptions({"--stuck", "3=1", "--stuck", "3=0", "--garbage", "--wrong-length",
                            "--no-reply", "--trace-file", "t.log", "--name", "bench"},
                           error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(o->stuck, (std::map<int, bool>{{3, false}}));  // the last word counts
  EXPECT_TRUE(o->tester.garbage && o->tester.wrongLength && o->tester.noReply && o->trace);
  EXPECT_EQ(o->traceFile, "t.log");
  EXPECT_EQ(o->linkName, "bench");
}

struct TBenchCase {
  std::vector<std::string> args;
  std::string error;  // empty: built
};

void PrintTo(const TBenchCase &c, std::ostream *out) {
  *out << vantorel::test::Printable(c.args);
}

class SimBench : public testing::TestWithParam<TBenchCase> {};

TEST_P(SimBench, IsBuiltOrRefused) {
  std::string error;
  auto options = ParseSimOptions(GetParam().args, error);
  ASSERT_TRUE(options) << error;
  auto bench = BuildBench(*options, {}, error);
  if (GetParam().error.empty()) {
    EXPECT_TRUE(bench) << error;
  } else {
    EXPECT_FALSE(bench);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimBench,
    testing::Values(TBenchCase{{"--chip", "74151"}, ""},
                    TBenchCase{{"--chip", "7474", "--old-model"}, ""},
                    TBenchCase{{"--chip", "7400", "--package", "DIP16"}, ""},
                    TBenchCase{{"--chip", "74138", "--package", "DIP14"},
                               "has 16 pins; package DIP14 only 14"},
                    TBenchCase{{"--chip", "7400", "--package", "PLCC44"}, "has no package PLCC44"},
                    TBenchCase{{"--chip", "7400", "--tester-name", "nobody"},
                               "no entry for the tester \"nobody\""},
                    TBenchCase{{"--chip", "7400", "--stuck", "15=1"}, "chip 7400 has 14 pins"},
                    TBenchCase{{"--chip", "4000"}, "no chip \"4000\" in the library"}));

}  // namespace
}  // namespace vantorel::sim
