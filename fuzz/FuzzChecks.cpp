// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/FuzzChecks.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "files/CFAFileUnit.h"
#include "files/ParseUnit.h"
#include "grid/ExtStrGrUnit.h"
#include "platform/Dialogs.h"
#include "tests/parser/ReferenceTagSearch.h"
#include "tests/support/ProgramInvariants.h"

namespace vantorel::fuzz {
namespace {

// The names that stand after the '<'s of the text, plus a few the program asks for.
std::set<std::string> NamesIn(const std::string &text) {
  std::set<std::string> names = {"", "head", "id1", "confa1"};
  for (std::size_t lt = text.find('<'); lt != std::string::npos && names.size() < 16;
       lt = text.find('<', lt + 1)) {
    std::size_t begin = lt + 1 < text.size() && text[lt + 1] == '/' ? lt + 2 : lt + 1;
    std::size_t end = begin;
    while (end < text.size() && end - begin < 8 && text[end] != ' ' && text[end] != '>') ++end;
    names.insert(text.substr(begin, end - begin));
  }
  return names;
}

std::string ExerciseReader(TParser &parser, int depth) {
  const std::string text = parser.Text();
  // The literal search recurses once per nesting level; keep it to texts it can walk.
  const bool compare = text.size() <= 4096;
  const test::ReferenceTagSearch reference(text);
  for (const std::string &name : NamesIn(text)) {
    TParserTeg *tag = parser.FindTag(name);
    if (compare) {
      const auto expected = reference.Find(name);
      if ((tag != nullptr) != expected.has_value()) {
        return "FindTag(\"" + name + "\") " + (tag ? "found" : "missed") +
               " a tag the literal search " + (tag ? "does not find" : "finds");
      }
      if (tag && (tag->Params() != expected->params || tag->Content() != expected->content)) {
        return "FindTag(\"" + name + "\") gave another attribute text or content than the " +
               "literal search";
      }
    }
    if (!tag) continue;
    std::string value;
    massivstring strings;
    massivinteger numbers;
    for (const char *attr : {"korpus", "pincount", "mask", "bits", "a", "=", "/"}) {
      tag->GetStr(attr, value);
      tag->GetInt(attr);
      tag->GetStrList(attr, strings);
      tag->GetIntList(attr, numbers);
    }
    if (depth < 3 && !tag->Content().empty()) {
      if (std::string failure = ExerciseReader(*tag->Child(), depth + 1); !failure.empty()) {
        return "inside <" + name + ">: " + failure;
      }
    }
  }
  return {};
}

// A program that did not load has nothing to check.
std::string ProgramFault(const TExtStrGr &grid) {
  return grid.Initialized ? test::ProgramFault(grid) : std::string();
}

// Where two texts first differ, for the report.
std::string FirstDifference(const std::string &a, const std::string &b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "at byte " + std::to_string(at) + ": \"" + a.substr(from, 80) + "\" then \"" +
         b.substr(from, 80) + "\"";
}

}  // namespace

std::string CheckTagReader(std::string_view bytes) {
  TParser parser;
  parser.SetText(std::string(bytes));
  std::string failure = ExerciseReader(parser, 0);
  ParseWholeNumber(parser.Text());
  JoinLinesCrLf(parser.Text());
  return failure;
}

std::string CheckCfaRoundTrip(std::string_view bytes) {
  TScriptedDialogs dialogs;
  TExtStrGr grid;
  TCFAFile file(dialogs);
  file.Grid = &grid;
  if (!file.LoadFromText(JoinLinesCrLf(bytes))) return {};
  if (std::string fault = ProgramFault(grid); !fault.empty()) return "loaded program: " + fault;

  // The written bytes are read back as a file on disk is read.
  const std::string written = file.ProgramText();
  dialogs.ClearCalls();
  TExtStrGr again;
  file.Grid = &again;
  const bool reloaded = file.LoadFromText(JoinLinesCrLf(written));
  if (!dialogs.Calls().empty()) {
    return "the written file loads with the message \"" + dialogs.Calls().front().text + "\"";
  }
  if (!reloaded) return "the written file does not load";
  if (std::string fault = ProgramFault(again); !fault.empty()) return "reloaded program: " + fault;
  const std::string rewritten = file.ProgramText();
  if (rewritten != written) {
    return "a second write differs from the first " + FirstDifference(written, rewritten);
  }
  return {};
}

int AbortOnFailure(const std::string &failure) {
  if (failure.empty()) return 0;
  std::fprintf(stderr, "%s\n", failure.c_str());
  std::abort();
}

}  // namespace vantorel::fuzz
