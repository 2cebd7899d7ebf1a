#include "fuzz/FuzzChecks.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "files/CFAFileUnit.h"
#include "files/ParseUnit.h"
#include "grid/ExtStrGrUnit.h"
#include "platform/Dialogs.h"
#include "tests/parser/ReferenceTagSearch.h"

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

// The invariants of a built program that the rest of the program relies on.
std::string ProgramFault(const TExtStrGr &grid) {
  if (!grid.Initialized) return {};
  if (static_cast<int>(grid.Lines.size()) != grid.ColCount() - 2) {
    return "the lines do not match the columns";
  }
  if (grid.Lines.empty() || grid.Lines.front()->Kind != KindConfig) {
    return "the program does not open with a pin configuration";
  }
  if (grid.Lines.back()->Kind != KindStep) return "the program does not end with a step";
  int number = 0;
  const TStrGrLine *config = nullptr;
  TLineKind previous = KindStep;
  for (const auto &line : grid.Lines) {
    if (static_cast<int>(line->Pins.size()) != grid.PinCount()) {
      return "a line has another number of cells than the program has pins";
    }
    if (line->Kind == KindConfig) {
      if (previous == KindConfig) return "two pin configurations stand together";
      config = line.get();
    } else if (line->Number != ++number) {
      return "steps are not numbered 1, 2, 3 ...";
    } else if (line->Config != config) {
      return "a step is not governed by the configuration before it";
    }
    previous = line->Kind;
  }
  return {};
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
