// SPDX-License-Identifier: GPL-3.0-or-later
// The chip library: chips found by their own names and their equivalents', as students type them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "chip/ChipLibrary.h"
#include "platform/DataFiles.h"

namespace vantorel::chip {
namespace {

namespace fs = std::filesystem;

class ChipLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("vantorel-chiplib-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("7400.chip", Gate("7400", "alias К155ЛА3 К555ЛА3\nalias КР1533ЛА3\n"));
    Write("74138.chip", Gate("74138", ""));
    Write("7493.chip", Gate("7493", ""));
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string Gate(const std::string &name, const std::string &aliases) {
    return "chip " + name + "\ntitle A gate\n" + aliases + "pins 3\nvcc 3\ngnd 2\ninput 1 A\n";
  }
  void Write(const std::string &file, const std::string &text) {
    std::ofstream(dir_ / file) << text;
  }
  std::string Dir() const { return dir_.string() + "/"; }

  fs::path dir_;
};

TEST_F(ChipLibraryTest, ListsEveryChipInNaturalOrderAndNamesBrokenFiles) {
  Write("broken.chip", "chip broken\npins 99\n");
  Write("notes.txt", "not a chip");
  const TChipLibrary library = LoadChipLibrary(Dir());
  std::vector<std::string> names;
  for (const TChipModel &chip : library.chips) names.push_back(chip.Name());
  EXPECT_EQ(names, (std::vector<std::string>{"7400", "7493", "74138"}));
  ASSERT_EQ(library.problems.size(), 1u);
  EXPECT_NE(library.problems[0].find("broken.chip"), std::string::npos) << library.problems[0];
}

TEST_F(ChipLibraryTest, NamesMatchWhateverTheCaseAndAlphabet) {
  const struct {
    const char *typed;
    const char *chip;  // empty: no chip
  } cases[] = {
      {"7400", "7400"},
      {"К155ЛА3", "7400"},    // Cyrillic, as written in the file
      {"K155ЛА3", "7400"},    // Latin K, as often typed
      {"к155ла3", "7400"},    // lower case
      {"kp1533ЛA3", "7400"},  // Latin k, p and A mixed in
      {"74138", "74138"},
      {"К155ЛА", ""},   // a prefix is not a name
      {"K155LA3", ""},  // Л has no Latin look-alike
      {"", ""},
      {"\xff\xfe", ""},  // not UTF-8
  };
  const TChipLibrary library = LoadChipLibrary(Dir());
  for (const auto &c : cases) {
    const TChipModel *found = FindChip(library.chips, c.typed);
    EXPECT_EQ(found ? found->Name() : "", c.chip) << c.typed;
  }
}

TEST_F(ChipLibraryTest, LoadsAChipByItsNameOrAnEquivalentsAndRefusesOthers) {
  std::string error;
  auto byAlias = LoadLibraryChip(Dir(), "КР1533ЛА3", error);
  ASSERT_TRUE(byAlias) << error;
  EXPECT_EQ(byAlias->Name(), "7400");
  EXPECT_EQ(ChipNameWithAliases(*byAlias), "7400 (К155ЛА3, К555ЛА3, КР1533ЛА3)");

  for (const char *name : {"7404", "../7400", "7400.chip"}) {
    error.clear();
    EXPECT_FALSE(LoadLibraryChip(Dir(), name, error)) << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
}

TEST(ChipAlias, AnAliasLineNeedsANameAndKeepsTheWordsAsWritten) {
  std::string error;
  EXPECT_FALSE(TChipModel::Parse("chip x\nalias\npins 2\nvcc 1\ngnd 2\n", error));
  EXPECT_EQ(error, "line 2: \"alias\" takes one or more names");
  auto chip = TChipModel::Parse("chip x\nalias  К155ЛА3\tk155la3 \npins 2\nvcc 1\ngnd 2\n", error);
  ASSERT_TRUE(chip) << error;
  EXPECT_EQ(chip->Aliases(), (std::vector<std::string>{"К155ЛА3", "k155la3"}));
}

TEST(ChipTitle, ARussianTitleLineGivesTheRussianListLineAndItsAbsenceTheEnglishOne) {
  const std::string tail = "alias К155ЛА3\npins 2\nvcc 1\ngnd 2\n";
  std::string error;
  auto russian = TChipModel::Parse(
      "chip 7400\ntitle Quad 2-input NAND gate\ntitle.ru Четыре элемента 2И-НЕ \n" + tail, error);
  ASSERT_TRUE(russian) << error;
  EXPECT_EQ(russian->Title(), "Quad 2-input NAND gate");
  EXPECT_EQ(russian->RussianTitle(), "Четыре элемента 2И-НЕ");
  EXPECT_EQ(ChipListLineRussian(*russian), "7400 (К155ЛА3) — Четыре элемента 2И-НЕ");
  EXPECT_EQ(ChipListLine(*russian), "7400 (К155ЛА3) — Quad 2-input NAND gate");

  auto english = TChipModel::Parse("chip 7400\ntitle Quad 2-input NAND gate\n" + tail, error);
  ASSERT_TRUE(english) << error;
  EXPECT_EQ(english->RussianTitle(), "");
  EXPECT_EQ(ChipListLineRussian(*english), "7400 (К155ЛА3) — Quad 2-input NAND gate");
}

TEST(ChipSearch, FindsAChipByAnyOfItsNamesAndTheWordsOfItsTitles) {
  std::string error;
  const auto chip = TChipModel::Parse(
      "chip 7493\ntitle 4-bit binary counter\ntitle.ru Четырёхразрядный двоичный счётчик\n"
      "alias К155ИЕ5\npins 2\nvcc 1\ngnd 2\n",
      error);
  ASSERT_TRUE(chip) << error;
  const struct {
    const char *query;
    bool found;
  } cases[] = {
      {"", true},
      {"  ", true},
      {"7493", true},
      {"749", true},            // a name being typed
      {"К155ИЕ5", true},        // an equivalent
      {"k155ie5", false},       // a transliteration is no look-alike
      {"К155ИE5", true},        // a Latin E among Cyrillic letters
      {"к155ие5", true},        // lower case
      {"ИЕ5", true},            // the series left out
      {"COUNTER binary", true}, // English title words, any order and case
      {"двоичный СЧЁТЧИК", true},
      {"двоичный decade", false},  // every word must be found
      {"7400", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ChipMatchesSearch(*chip, c.query), c.found) << "query \"" << c.query << '"';
}

// The library shipped in data/chips/: the chips of a digital-logic lab's kit, every file
// readable, and no name a student types that could mean two chips.
TEST(ShippedLibrary, LoadsWholeHoldsTheKitAndNamesEveryChipOnce) {
  const std::string dir = FindDataPath("chips/");
  const TChipLibrary library = LoadChipLibrary(dir);
  EXPECT_TRUE(library.problems.empty()) << library.problems.front();

  size_t files = 0;
  for (const auto &entry : fs::directory_iterator(dir))
    files += entry.path().extension() == ".chip";
  EXPECT_EQ(library.chips.size(), files);  // Load refuses a chip named unlike its file

  std::set<std::string> names;
  for (const TChipModel &chip : library.chips) {
    names.insert(chip.Name());
    EXPECT_TRUE(fs::is_regular_file(dir + chip.Name() + ".chip")) << chip.Name();
    EXPECT_FALSE(chip.Title().empty()) << chip.Name();
    EXPECT_FALSE(chip.RussianTitle().empty()) << chip.Name();
    EXPECT_TRUE(chip.PinCount() == 14 || chip.PinCount() == 16) << chip.Name();
  }
  for (const char *kit :
       {"7400",  "7401",  "7402",  "7403",  "7404",  "7405",  "7406",  "7407",  "7408",  "7409",
        "7410",  "7411",  "7412",  "7413",  "7414",  "7420",  "7421",  "7427",  "7430",  "7432",
        "7437",  "7438",  "7442",  "7447",  "7448",  "7473",  "7474",  "7475",  "7476",  "7483",
        "7485",  "7486",  "7490",  "7492",  "7493",  "7495",  "74107", "74109", "74112", "74125",
        "74126", "74132", "74138", "74139", "74151", "74153", "74155", "74156", "74157", "74158",
        "74160", "74161", "74162", "74163", "74164", "74165", "74166", "74180", "74190", "74191",
        "74192", "74193", "74194", "74195", "74266", "74279", "74280", "74283", "74390", "74393"})
    EXPECT_TRUE(names.count(kit)) << kit;

  std::map<std::string, std::string> owner;  // name key -> the chip it names
  for (const TChipModel &chip : library.chips) {
    std::vector<std::string> all = chip.Aliases();
    all.push_back(chip.Name());
    for (const std::string &name : all) {
      auto [it, fresh] = owner.emplace(ChipNameKey(name), chip.Name());
      EXPECT_TRUE(fresh) << name << " names both " << it->second << " and " << chip.Name();
    }
  }
  // Equivalents a student looks up most.
  for (auto [alias, chip] : {std::pair{"К155ЛА3", "7400"},
                             {"К155ИЕ5", "7493"},
                             {"К155ТМ2", "7474"},
                             {"КР1533ИД7", "74138"},
                             {"К155ИМ3", "7483"},
                             {"К555ИЕ19", "74393"},
                             {"КР1533ИД14", "74139"},
                             {"К555ИР11А", "74194"}}) {
    const TChipModel *found = FindChip(library.chips, alias);
    EXPECT_EQ(found ? found->Name() : "", chip) << alias;
  }
}

}  // namespace
}  // namespace vantorel::chip
