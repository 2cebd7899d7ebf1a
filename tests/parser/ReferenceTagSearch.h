// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A literal, recursive and slow search for a top-level tag, written step by step from the tag
// rules, to check the indexed TParser::FindTag against. Test and fuzz code only: its recursion
// follows the nesting of the text.

#include <optional>
#include <string>
#include <string_view>

namespace vantorel::test {

struct ReferenceTag {
  std::string params;
  std::string content;
};

class ReferenceTagSearch {
 public:
  explicit ReferenceTagSearch(std::string_view text) : text_(text) {}

  std::optional<ReferenceTag> Find(std::string_view name) const {
    std::size_t pos = 0;
    for (;;) {
      const std::size_t lt = Scan(pos, '<');
      if (lt == npos) return std::nullopt;
      const auto tag = ReadTag(lt);
      if (!tag) return std::nullopt;
      if (!tag->closing && tag->name == name) {
        const End end = FindEnd(tag->name, tag->gt + 1);
        ReferenceTag found;
        found.params = std::string(text_.substr(tag->nameEnd, tag->gt - tag->nameEnd)) + " ";
        if (end.kind == Closed) {
          const std::size_t begin = tag->gt + 1;
          found.content = std::string(text_.substr(begin, end.pos - name.size() - 2 - begin));
        }
        return found;
      }
      if (tag->closing) {
        pos = tag->gt + 1;
        continue;
      }
      const End end = FindEnd(tag->name, tag->gt + 1);
      pos = end.kind == Closed ? end.pos + 1 : end.kind == Stopped ? end.pos : tag->gt + 1;
    }
  }

 private:
  static constexpr std::size_t npos = std::string_view::npos;
  enum Kind { Closed, Stopped, Unclosed };
  struct End {
    Kind kind;
    std::size_t pos;  // Closed: the closing '>'; Stopped: the foreign closing tag's '<'
  };
  struct Tag {
    bool closing;
    std::string_view name;
    std::size_t nameEnd;
    std::size_t gt;
  };

  std::size_t Scan(std::size_t pos, char target) const {
    bool quote = false;
    bool comment = false;
    while (pos < text_.size()) {
      const char c = text_[pos];
      if (!quote && !comment && c == target) return pos;
      if (c == '\r') {
        pos += 2;
        comment = false;
      } else if (c == '"') {
        quote = !quote;
        pos += 1;
      } else if (c == '/') {
        if (pos + 1 < text_.size() && text_[pos + 1] == '/') {
          comment = true;
          pos += 2;
        } else {
          pos += 1;
        }
      } else {
        pos += 1;
      }
    }
    return npos;
  }

  static bool IsNameChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
           b == '_' || b >= 0xC0;
  }

  std::optional<Tag> ReadTag(std::size_t lt) const {
    Tag tag{};
    tag.closing = lt + 1 < text_.size() && text_[lt + 1] == '/';
    const std::size_t begin = lt + (tag.closing ? 2 : 1);
    std::size_t end = begin;
    while (end < text_.size() && IsNameChar(text_[end])) ++end;
    tag.name = text_.substr(begin, end - begin);
    tag.nameEnd = end;
    tag.gt = Scan(end, '>');
    if (tag.gt == npos) return std::nullopt;
    return tag;
  }

  End FindEnd(std::string_view name, std::size_t pos) const {
    for (;;) {
      const std::size_t lt = Scan(pos, '<');
      if (lt == npos) return {Unclosed, 0};
      auto tag = ReadTag(lt);
      if (!tag) return {Unclosed, 0};
      if (!tag->closing) {
        const End inner = FindEnd(tag->name, tag->gt + 1);
        if (inner.kind == Unclosed) return inner;
        if (inner.kind == Closed) {
          pos = inner.pos + 1;
          continue;
        }
        tag = ReadTag(inner.pos);  // the foreign closing tag, read again at this level
      }
      if (tag->name == name) return {Closed, tag->gt};
      return {Stopped, LtOf(*tag)};
    }
  }

  // The '<' of a closing tag: two characters before its name.
  std::size_t LtOf(const Tag &tag) const { return tag.nameEnd - tag.name.size() - 2; }

  std::string_view text_;
};

}  // namespace vantorel::test
