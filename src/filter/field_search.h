#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/encoding_code.h"
#include "base/field_list.h"
#include "base/record_format.h"
#include "filter/field_check.h"
#include "filter/filter_condition.h"
#include "filter/line_prefilter.h"

namespace tarnlow {

// Decides whether a record passes a condition that RowMatcher does not take: every
// field, a regular expression, or text without regard to case. A record (or the
// chosen field, where it is a run of the record's bytes) is first offered to the
// prefilter on its bytes; only what is left in is split, and each field tested as
// its display text, so a value never matches across two fields.
// Each thread that filters uses its own.
class FieldSearch {
 public:
  FieldSearch(const FilterCondition& condition, EncodingCode encoding, const RecordFormat& format);
  bool matches(std::string_view record);

 private:
  bool chosen_field_passes(std::string_view record);
  bool any_field_passes(std::string_view record);
  bool plain_fields_pass(std::string_view text);
  bool plain_record_holds_value(std::string_view text);
  bool field_bytes_pass(std::string_view field);

  const FieldScope scope_;
  const std::int64_t field_number_;
  const EncodingCode encoding_;
  const RecordFormat format_;
  // Records without quotes are cut at each byte equal to the separator.
  const bool cuts_plainly_;
  const FieldCheck check_;
  // For "=" and "包含" on text as typed: the value as the document's bytes, which
  // a field's own bytes are tested against first (see file_bytes_of_text).
  const std::optional<std::string> file_value_;
  LinePrefilter prefilter_;
  FieldList fields_;
  std::string value_;
  std::string shown_;
};

}  // namespace tarnlow
