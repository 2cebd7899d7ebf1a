// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small reader of value change dumps, as strict as the tests need: it checks the structure a
// waveform viewer relies on and gives every wire's level at every time stamp.

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vantorel::test {

struct TVcd {
  std::string Error;                  // empty when the dump read cleanly
  std::vector<std::string> Sections;  // $date, $timescale ... in order of appearance
  std::string Timescale;              // "1 s"
  std::vector<std::string> Signals;   // "scope.subscope.name", in declaration order
  std::vector<long> Times;            // every #time, in order
  // Signals[i]'s level ('0', '1', 'x', 'z') from each time on, by time.
  std::map<long, std::map<std::string, char>> Changes;

  // The level of signal at time, from the last change at or before it; '?' when none.
  char LevelAt(const std::string &signal, long time) const {
    char level = '?';
    for (const auto &[when, changes] : Changes) {
      if (when > time) break;
      const auto found = changes.find(signal);
      if (found != changes.end()) level = found->second;
    }
    return level;
  }
};

inline TVcd ReadVcd(const std::string &text) {
  TVcd vcd;
  std::istringstream in(text);
  std::vector<std::string> scopes;
  std::map<std::string, std::string> byId;
  std::string token;
  bool definitions = true;
  long now = -1;
  const auto fail = [&vcd](const std::string &why) {
    if (vcd.Error.empty()) vcd.Error = why;
  };
  const auto section = [&in](std::vector<std::string> &words) {
    for (std::string word; in >> word && word != "$end";) words.push_back(word);
  };
  while (in >> token) {
    if (definitions) {
      if (token.empty() || token[0] != '$') {
        fail("text outside a section: " + token);
        continue;
      }
      vcd.Sections.push_back(token);
      std::vector<std::string> words;
      section(words);
      if (token == "$scope") {
        if (words.size() != 2 || words[0] != "module") fail("bad $scope");
        scopes.push_back(words.size() == 2 ? words[1] : "?");
      } else if (token == "$upscope") {
        if (scopes.empty()) fail("$upscope without $scope");
        if (!scopes.empty()) scopes.pop_back();
      } else if (token == "$var") {
        if (words.size() != 4 || words[0] != "wire" || words[1] != "1") {
          fail("bad $var");
          continue;
        }
        std::string path;
        for (const std::string &scope : scopes) path += scope + ".";
        path += words[3];
        if (byId.count(words[2]) != 0) fail("identifier used twice: " + words[2]);
        byId[words[2]] = path;
        vcd.Signals.push_back(path);
      } else if (token == "$timescale") {
        for (const std::string &word : words)
          vcd.Timescale += (vcd.Timescale.empty() ? "" : " ") + word;
      } else if (token == "$enddefinitions") {
        if (!scopes.empty()) fail("unclosed $scope");
        definitions = false;
      }
      continue;
    }
    if (token[0] == '#') {
      const long time = std::stol(token.substr(1));
      if (time <= now) fail("time does not increase: " + token);
      now = time;
      vcd.Times.push_back(time);
      vcd.Changes[time];
    } else if (token == "$dumpvars" || token == "$end") {
      continue;
    } else if (std::string("01xz").find(token[0]) != std::string::npos && token.size() > 1) {
      const auto found = byId.find(token.substr(1));
      if (found == byId.end()) {
        fail("unknown identifier: " + token);
      } else if (now < 0) {
        fail("value before any time");
      } else {
        vcd.Changes[now][found->second] = token[0];
      }
    } else {
      fail("unexpected token: " + token);
    }
  }
  if (definitions) fail("no $enddefinitions");
  return vcd;
}

}  // namespace vantorel::test
