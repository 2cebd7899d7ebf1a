// Feeds any bytes to the tag reader: every search must agree with the literal recursive search,
// and the getters and child readers must stay inside their texts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "files/ParseUnit.h"
#include "tests/parser/ReferenceTagSearch.h"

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

void Exercise(vantorel::TParser &parser, int depth) {
  const std::string text = parser.Text();
  // The literal search recurses once per nesting level; keep it to texts it can walk.
  const bool compare = text.size() <= 4096;
  const vantorel::test::ReferenceTagSearch reference(text);
  for (const std::string &name : NamesIn(text)) {
    vantorel::TParserTeg *tag = parser.FindTag(name);
    if (compare) {
      const auto expected = reference.Find(name);
      if ((tag != nullptr) != expected.has_value()) std::abort();
      if (tag && (tag->Params() != expected->params || tag->Content() != expected->content)) {
        std::abort();
      }
    }
    if (!tag) continue;
    std::string value;
    vantorel::massivstring strings;
    vantorel::massivinteger numbers;
    for (const char *attr : {"korpus", "pincount", "mask", "bits", "a", "=", "/"}) {
      tag->GetStr(attr, value);
      tag->GetInt(attr);
      tag->GetStrList(attr, strings);
      tag->GetIntList(attr, numbers);
    }
    if (depth < 3 && !tag->Content().empty()) Exercise(*tag->Child(), depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
  vantorel::TParser parser;
  parser.SetText(std::string(reinterpret_cast<const char *>(data), size));
  Exercise(parser, 0);
  vantorel::ParseWholeNumber(parser.Text());
  vantorel::JoinLinesCrLf(parser.Text());
  return 0;
}
