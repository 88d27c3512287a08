// The record reader against the plain reading of the quote rule in
// tests/shared/record_reference.h, which shares no code with it: the block reader
// fed in buffers of any length, each quote that never closes read again from it on,
// finds the reference's record starts and counts its records' fields; a scan of the
// content as a file, read with a given format in one piece and in two halves at
// once, finds the same records, and split_fields cuts each into the reference's
// values; a scan that chooses the separator chooses the one the reference's field
// counts favour.
//
// Input: one byte that sets the buffer length, one that picks the format, then the
// content.

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/document_file.h"
#include "base/field_list.h"
#include "base/field_splitter.h"
#include "base/record_walk.h"
#include "fuzz_check.h"
#include "loading/file_scan.h"
#include "loading/record_blocks.h"
#include "loading/separator_choice.h"
#include "shared/record_reference.h"

namespace {

using tarnlow::CharacterRule;
using tarnlow::RecordFormat;

// clang-format off
const std::array<RecordFormat, 8> kFormats{{
    {",", CharacterRule::utf8},           {"\t", CharacterRule::code_page_936},
    {";", CharacterRule::utf8},           {"|", CharacterRule::utf8},
    {"|", CharacterRule::code_page_936},  {"\xA3\xAC", CharacterRule::code_page_936},  // ， in GBK
    {"\xEF\xBC\x8C", CharacterRule::utf8}, {"\\", CharacterRule::code_page_936},        // ， in UTF-8
}};
// clang-format on

// The reference's records of more than one field, by their number of fields as the
// separators outside quotes count them.
std::map<std::int64_t, std::int64_t> reference_tally(std::string_view content, const RecordFormat& format) {
  std::map<std::int64_t, std::int64_t> tally;
  std::vector<std::uint64_t> unclosed;
  const auto places =
      tarnlow::reference::detail::separator_places(content, format.separator, separator_needs_character_check(format));
  tarnlow::reference::detail::read(content, 0, content.size(), places, format.separator.size(), unclosed,
                                   [&](const std::vector<std::string>&, std::size_t, std::size_t separators) {
                                     if (separators > 0) ++tally[static_cast<std::int64_t>(separators) + 1];
                                   });
  return tally;
}

tarnlow::FieldCountTally tally_of(const std::map<std::int64_t, std::int64_t>& counts) {
  tarnlow::FieldCountTally tally;
  for (const auto& [fields, records] : counts) {
    for (std::int64_t k = 0; k < records; ++k) tally.add(fields);
  }
  return tally;
}

bool same_tallies(const tarnlow::FieldCountTally& one, const tarnlow::FieldCountTally& other) {
  tarnlow::FieldCountTally difference = one;
  difference.subtract(other);
  tarnlow::FieldCountTally reverse = other;
  reverse.subtract(one);
  return difference.mode().records == 0 && reverse.mode().records == 0;
}

// The block reader over the content in buffers of `length` bytes, reading a quote
// that never closes again from it on, as the scan does.
tarnlow::RecordRun read_in_buffers(std::string_view content, const RecordFormat& format, std::size_t length) {
  tarnlow::RecordRun run(format);
  run.starts = std::make_unique<tarnlow::RecordIndex>();
  FUZZ_CHECK(run.starts->push_back(0) == tarnlow::BufferStatus::ok);
  for (std::uint64_t from = 0;;) {
    bool trail_first = false;
    for (std::uint64_t offset = from; offset < content.size(); offset += length) {
      const std::size_t size = std::min<std::size_t>(length, content.size() - offset);
      const std::string_view bytes = content.substr(offset, size + 4);
      tarnlow::RecordRun* runs[] = {&run};
      tarnlow::read_blocks({.bytes = bytes, .size = size, .offset = offset, .trail_first = trail_first}, runs);
      trail_first = tarnlow::is_second_byte(bytes, size, trail_first);
    }
    if (run.state != tarnlow::FieldState::quoted) break;
    FUZZ_CHECK(run.last_opening_quote.has_value() && *run.last_opening_quote >= from);
    from = *run.last_opening_quote;
    run.state = tarnlow::FieldState::unquoted;
    run.read_ahead = 0;
  }
  run.tally.add(run.fields);
  if (run.starts->size() > 1 && (*run.starts)[run.starts->size() - 1] == content.size()) run.starts->pop_back();
  return run;
}

std::vector<std::uint64_t> offsets_in(const tarnlow::RecordIndex& index) {
  std::vector<std::uint64_t> offsets;
  for (std::int64_t k = 0; k < index.size(); ++k) offsets.push_back(index[k]);
  return offsets;
}

// The content as a file in memory, with a path to open it by.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view content) : descriptor_(memfd_create("content", 0)) {
    const auto size = static_cast<ssize_t>(content.size());
    if (descriptor_ >= 0 && write(descriptor_, content.data(), content.size()) != size) {
      close(descriptor_);
      descriptor_ = -1;
    }
  }
  ~MemoryFile() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  bool made() const { return descriptor_ >= 0; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(descriptor_); }

 private:
  int descriptor_;
};

void check_scan(const tarnlow::FileScan& scan, const tarnlow::reference::Reading& expected, const RecordFormat& format,
                tarnlow::EncodingCode encoding) {
  FUZZ_CHECK(scan.status == tarnlow::FileReadStatus::ok);
  FUZZ_CHECK(offsets_in(*scan.records->starts) == expected.starts);
  FUZZ_CHECK(expected.unclosed_quotes.size() <= 1);
  FUZZ_CHECK(scan.records->unclosed_quote_line.has_value() == !expected.unclosed_quotes.empty());
  tarnlow::RecordReader reader(scan.records, 7);
  tarnlow::FieldList fields;
  for (std::int64_t k = 1; k <= scan.records->count(); ++k) {
    const std::string_view record = reader.record(tarnlow::RecordNumber{k});
    tarnlow::split_fields(record, format, encoding, tarnlow::FieldForm::file_bytes, fields);
    const std::vector<std::string> values =
        tarnlow::reference::record_values(record, format.separator, separator_needs_character_check(format));
    FUZZ_CHECK(fields.size() == static_cast<std::int64_t>(values.size()));
    for (std::size_t v = 0; v < values.size(); ++v) FUZZ_CHECK(fields.views()[v] == values[v]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t length = 1 + data[0] % 160;
  const RecordFormat& format = kFormats[data[1] % kFormats.size()];
  const std::string_view content(reinterpret_cast<const char*>(data) + 2, size - 2);
  const bool pairs_bytes = separator_needs_character_check(format);
  const tarnlow::reference::Reading expected = tarnlow::reference::read_records(content, format.separator, pairs_bytes);

  const tarnlow::RecordRun run = read_in_buffers(content, format, length);
  FUZZ_CHECK(offsets_in(*run.starts) == expected.starts);
  FUZZ_CHECK(same_tallies(run.tally, tally_of(reference_tally(content, format))));

  // A byte-order mark would move the first record; the scans are held to the
  // reference on the rest.
  const MemoryFile file(content);
  if (!file.made() || content.starts_with("\xEF\xBB\xBF")) return 0;
  const tarnlow::DocumentFile::Opened opened = tarnlow::DocumentFile::open(file.path());
  FUZZ_CHECK(opened.status == tarnlow::FileReadStatus::ok);
  const tarnlow::EncodingCode encoding =
      format.characters == CharacterRule::utf8 ? tarnlow::EncodingCode::utf8 : tarnlow::EncodingCode::ansi;
  for (const std::uint64_t two_halves_from : {std::uint64_t{1} << 40, std::uint64_t{0}}) {
    check_scan(tarnlow::scan_file(opened.file, {encoding, format, two_halves_from}, {}), expected, format, encoding);
  }

  // The separator the file favours, read with the rule of the encoding forced.
  std::array<tarnlow::FieldCountTally, tarnlow::kCandidateSeparators.size()> tallies;
  for (std::size_t k = 0; k < tallies.size(); ++k) {
    tallies[k] = tally_of(reference_tally(content, {std::string(tarnlow::kCandidateSeparators[k]), format.characters}));
  }
  const RecordFormat favoured{std::string(tarnlow::kCandidateSeparators[tarnlow::chosen_candidate(tallies)]),
                              format.characters};
  const tarnlow::FileScan chosen = tarnlow::scan_file(opened.file, {encoding, std::nullopt, 0}, {});
  FUZZ_CHECK(chosen.records->format == favoured);
  check_scan(chosen,
             tarnlow::reference::read_records(content, favoured.separator, separator_needs_character_check(favoured)),
             favoured, encoding);
  return 0;
}
