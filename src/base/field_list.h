#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnlow {

// The fields of one line, owned in a single reused block so that splitting
// millions of lines allocates nothing once the block has grown.
class FieldList {
 public:
  void clear();
  std::int64_t size() const { return static_cast<std::int64_t>(spans_.size()); }
  // Field k, counted from 1.
  std::string_view field(std::int64_t k) const;
  // All fields in order; valid until the list changes.
  std::span<const std::string_view> views() const;

  void append(std::string_view field);
  // Starts a field that append_to_last extends; lets a splitter copy runs of bytes.
  void start_field();
  void append_to_last(std::string_view bytes);
  // Extends the last field by what `append` adds to the bytes it is handed.
  template <typename Append>
  void extend_last(Append append) {
    const std::size_t before = bytes_.size();
    append(bytes_);
    spans_.back().length += bytes_.size() - before;
  }
  // Puts a field in front of the others (the row number of a table row).
  void prepend(std::string_view field);

  // What the list holds at a moment, so that a splitter can take back what it added
  // after it.
  struct Mark {
    std::size_t fields = 0;
    std::size_t bytes = 0;
    std::size_t last_length = 0;
  };
  Mark mark() const;
  void back_to(const Mark& mark);

 private:
  struct Span {
    std::size_t offset;
    std::size_t length;
  };
  std::string bytes_;
  std::vector<Span> spans_;
  mutable std::vector<std::string_view> views_;
};

}  // namespace tarnlow
