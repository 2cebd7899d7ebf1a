// SPDX-License-Identifier: GPL-3.0-or-later
#include "timing/ValueChangeDump.h"

#include <array>
#include <optional>

#include "platform/System.h"

namespace vantorel {
namespace {

// Identifier codes are made of the printable characters '!' ... '~' but '$', with which a
// reader could take one for a keyword.
std::string IdentifierCode(std::size_t index) {
  static const std::string kDigits = [] {
    std::string digits;
    for (char c = '!'; c <= '~'; ++c) {
      if (c != '$') digits += c;
    }
    return digits;
  }();
  std::string code;
  do {
    code += kDigits[index % kDigits.size()];
    index /= kDigits.size();
  } while (index > 0);
  return code;
}

// The Latin spelling of a Russian letter, or nothing for any other code point.
std::optional<std::string> Transliterated(char32_t letter) {
  static constexpr std::array<const char *, 32> kLower = {
      "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "y",    "k", "l", "m", "n", "o",  "p",
      "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "",  "y", "",  "e", "yu", "ya"};
  std::string latin;
  bool upper = false;
  if (letter >= U'А' && letter <= U'Я') {
    latin = kLower[letter - U'А'];
    upper = true;
  } else if (letter >= U'а' && letter <= U'я') {
    latin = kLower[letter - U'а'];
  } else if (letter == U'Ё' || letter == U'ё') {
    latin = "e";
    upper = letter == U'Ё';
  } else {
    return std::nullopt;
  }
  if (upper && !latin.empty()) latin[0] = static_cast<char>(latin[0] - 'a' + 'A');
  return latin;
}

bool IsNameChar(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// One wire per pin in a scope of its own name; value picks the wire's level from a sample.
struct TScope {
  const char *name;
  char (*value)(const TPinSample &sample);
};

const std::array<TScope, 3> &Scopes() {
  static const std::array<TScope, 3> scopes = {{
      {"pins",
       [](const TPinSample &s) { return LevelText(s.Mode == ModeOut ? s.Driven : s.Result)[0]; }},
      {"expected",
       [](const TPinSample &s) { return LevelText(s.Mode == ModeOut ? LevelX : s.Expected)[0]; }},
      {"mismatch",
       [](const TPinSample &s) { return s.Verdict == TPinVerdict::Mismatch ? '1' : '0'; }},
  }};
  return scopes;
}

}  // namespace

std::string VcdSignalName(int pin, std::string_view name) {
  std::string cleaned;
  const auto append = [&cleaned](std::string_view part) {
    for (const char c : part) {
      if (c == '_' && (cleaned.empty() || cleaned.back() == '_')) continue;
      cleaned += c;
    }
  };
  for (std::size_t pos = 0; pos < name.size();) {
    const auto code = DecodeUtf8(name, pos);
    if (!code) ++pos;  // a malformed byte becomes one '_'
    if (code && IsNameChar(*code)) {
      append(std::string(1, static_cast<char>(*code)));
    } else if (const auto latin = code ? Transliterated(*code) : std::nullopt) {
      append(*latin);
    } else {
      append("_");
    }
  }
  while (!cleaned.empty() && cleaned.back() == '_') cleaned.pop_back();
  return "p" + std::to_string(pin) + (cleaned.empty() ? "" : "_" + cleaned);
}

std::string ValueChangeDump(const TTimeline &timeline, std::string_view date) {
  std::string out;
  out += "$date\n  ";
  // A "$end" inside the date would close its section early.
  for (const char c : date) {
    if (c != '$') out += c;
  }
  out += "\n$end\n$version\n  Vantorel test program\n$end\n";
  out += "$comment\n  one time unit is one test step: step n holds from n to n + 1\n$end\n";
  out += "$timescale 1 s $end\n$scope module program $end\n";

  const std::size_t pinCount = timeline.Pins.size();
  std::vector<std::string> ids;
  ids.reserve(Scopes().size() * pinCount);
  for (std::size_t scope = 0; scope < Scopes().size(); ++scope) {
    out += std::string("$scope module ") + Scopes()[scope].name + " $end\n";
    for (const TPinTimeline &pin : timeline.Pins) {
      ids.push_back(IdentifierCode(ids.size()));
      out += "$var wire 1 " + ids.back() + ' ' + VcdSignalName(pin.Pin, pin.Name) + " $end\n";
    }
    out += "$upscope $end\n";
  }
  out += "$upscope $end\n$enddefinitions $end\n";
  if (timeline.Steps.empty()) return out;

  std::vector<char> last(ids.size(), '\0');
  for (std::size_t step = 0; step < timeline.Steps.size(); ++step) {
    out += '#' + std::to_string(timeline.Steps[step].Number) + '\n';
    if (step == 0) out += "$dumpvars\n";
    for (std::size_t scope = 0; scope < Scopes().size(); ++scope) {
      for (std::size_t pin = 0; pin < pinCount; ++pin) {
        const std::size_t signal = scope * pinCount + pin;
        const char value = Scopes()[scope].value(timeline.Pins[pin].Samples[step]);
        if (value == last[signal]) continue;
        last[signal] = value;
        out += value;
        out += ids[signal];
        out += '\n';
      }
    }
    if (step == 0) out += "$end\n";
  }
  out += '#' + std::to_string(timeline.Steps.back().Number + 1) + '\n';
  return out;
}

}  // namespace vantorel
