#include "loading/file_scan.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "loading/record_blocks.h"
#include "loading/separator_choice.h"
#include "ui/window_operations.h"

namespace tarnlow {
namespace {

constexpr std::uint64_t kSliceBytes = std::uint64_t{4} << 20;
// Read past each slice: the LF after a CR, the rest of a separator of up to four
// bytes.
constexpr std::uint64_t kLookaheadBytes = 4;
// How far past the middle the second half looks for a line end to begin after.
constexpr std::uint64_t kSplitSearchBytes = std::uint64_t{64} << 10;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Reads a stretch of the file [begin, end) a slice at a time into a reused buffer,
// counting its line ends and (when asked) judging its UTF-8, and hands each slice
// to the runs from `runs_begin` on.
class StretchReader {
 public:
  enum class Census { judged, skipped };
  StretchReader(const DocumentFile& file, std::uint64_t begin, std::uint64_t end, std::uint64_t runs_begin,
                Census census, const std::atomic<bool>* stop_requested)
      : file_(file),
        offset_(begin),
        end_(end),
        runs_begin_(runs_begin),
        judges_utf8_(census == Census::judged),
        stop_requested_(stop_requested),
        census_(static_cast<std::int64_t>(file.size())) {}

  // Reads the next slice; false at the end of the stretch, or when a read failed
  // or the scan was asked to stop.
  bool read_next(std::span<RecordRun* const> runs) {
    if (offset_ >= end_ || status_ != FileReadStatus::ok) return false;
    if (stop_requested_ != nullptr && stop_requested_->load(std::memory_order_relaxed)) {
      status_ = FileReadStatus::stopped;
      return false;
    }
    const auto size = static_cast<std::size_t>(std::min(kSliceBytes, end_ - offset_));
    const auto with_lookahead = static_cast<std::size_t>(std::min(size + kLookaheadBytes, file_.size() - offset_));
    try {
      buffer_.resize(with_lookahead);
    } catch (const std::bad_alloc&) {
      status_ = FileReadStatus::out_of_memory;
      return false;
    }
    status_ = file_.read(offset_, with_lookahead, buffer_.data());
    if (status_ != FileReadStatus::ok) return false;
    const std::string_view slice(buffer_.data(), size);
    const std::int64_t lone_crs_before = line_ends_.counts().lone_cr;
    line_ends_.feed(slice);
    if (judges_utf8_) census_.feed(slice);
    const std::size_t skipped = offset_ < runs_begin_ ? static_cast<std::size_t>(runs_begin_ - offset_) : 0;
    const BlockBuffer block{.bytes = std::string_view(buffer_).substr(skipped),
                            .size = size - skipped,
                            .offset = offset_ + skipped,
                            .trail_first = trail_first_,
                            .lone_crs = line_ends_.counts().lone_cr != lone_crs_before || slice.ends_with('\r')};
    holds_quotes_ |= read_blocks(block, runs);
    trail_first_ = is_second_byte(block.bytes, block.size, trail_first_);
    for (RecordRun* run : runs) {
      if (run->out_of_memory) status_ = FileReadStatus::out_of_memory;
    }
    offset_ += size;
    return status_ == FileReadStatus::ok;
  }

  FileReadStatus status() const { return status_; }
  const LineEndCounter& line_ends() const { return line_ends_; }
  const Utf8Census& census() const { return census_; }
  bool holds_quotes() const { return holds_quotes_; }

 private:
  const DocumentFile& file_;
  std::uint64_t offset_;
  std::uint64_t end_;
  std::uint64_t runs_begin_;
  bool judges_utf8_;
  const std::atomic<bool>* stop_requested_;
  std::string buffer_;
  bool trail_first_ = false;
  FileReadStatus status_ = FileReadStatus::ok;
  LineEndCounter line_ends_;
  Utf8Census census_;
  bool holds_quotes_ = false;
};

// A run that begins at a record's start. The first record's start is recorded by
// the run of the file's start only: the second half's first record starts where
// the first half's last record end put it.
std::unique_ptr<RecordRun> run_from_record_start(const RecordFormat& format, bool indexes,
                                                 std::optional<std::uint64_t> first_start, bool& out_of_memory) {
  auto run = std::make_unique<RecordRun>(format);
  if (indexes) {
    run->starts = std::make_unique<RecordIndex>();
    if (first_start) out_of_memory |= run->starts->push_back(*first_start) != BufferStatus::ok;
  }
  return run;
}

// A run that begins inside a quoted field opened before its stretch.
std::unique_ptr<RecordRun> run_from_inside_quotes(const RecordFormat& format, bool indexes) {
  auto run = std::make_unique<RecordRun>(format);
  run->state = FieldState::quoted;
  run->fields = 0;
  run->continues_record = true;
  if (indexes) run->starts = std::make_unique<RecordIndex>();
  return run;
}

// The runs of one read of the file, and the one among them whose record starts
// become the document's index.
struct Reading {
  std::vector<std::unique_ptr<RecordRun>> runs;
  std::size_t index_at = 0;

  std::vector<RecordRun*> pointers() const {
    std::vector<RecordRun*> all;
    for (const auto& run : runs) all.push_back(run.get());
    return all;
  }
};

// A second half can only begin (just after a line end) at a record's start or
// inside a quoted field, so each of its runs reads it both ways. The two readings
// meet at the first place outside quotes that both reach alike, most often within
// the first line; from there the one from a record start goes on for both.
struct SecondHalfRun {
  std::unique_ptr<RecordRun> from_record_start;
  std::unique_ptr<RecordRun> from_inside_quotes;
  bool met = false;
  FieldCountTally tally_when_met{};
  std::int64_t starts_when_met = 0;

  void look_for_meeting() {
    if (met) return;
    const RecordRun& start = *from_record_start;
    const RecordRun& quotes = *from_inside_quotes;
    const bool outside = start.state == FieldState::field_start || start.state == FieldState::unquoted;
    if (!outside || start.state != quotes.state || start.fields != quotes.fields || quotes.continues_record ||
        start.read_ahead != quotes.read_ahead) {
      return;
    }
    met = true;
    tally_when_met = start.tally;
    starts_when_met = start.starts ? start.starts->size() : 0;
  }

  // The reading that was right, given how the first half ended.
  std::unique_ptr<RecordRun> right_reading(bool first_half_ends_in_quotes) {
    if (!first_half_ends_in_quotes) return std::move(from_record_start);
    if (!met) return std::move(from_inside_quotes);
    RecordRun& own = *from_inside_quotes;
    const RecordRun& shared = *from_record_start;
    own.tally.add(shared.tally);
    own.tally.subtract(tally_when_met);
    if (own.starts != nullptr && own.starts->append(*shared.starts, starts_when_met) != BufferStatus::ok) {
      own.out_of_memory = true;
    }
    own.take_position_of(shared);
    return std::move(from_inside_quotes);
  }
};

// Continues a run of the first half with the right reading of the second.
void continue_with(RecordRun& first, RecordRun& second) {
  if (second.continues_record) {
    second.fields += first.fields;
  } else if (second.completed_fields) {
    first.tally.add(first.fields + *second.completed_fields);
  }
  first.tally.add(second.tally);
  if (first.starts != nullptr && second.starts != nullptr && first.starts->append(*second.starts) != BufferStatus::ok) {
    first.out_of_memory = true;
  }
  first.take_position_of(second);
}

// Where the second half begins: just after the first line end past the middle.
// Nothing when none comes soon (a file of a few enormous lines is read whole).
std::optional<std::uint64_t> second_half_start(const DocumentFile& file, FileReadStatus& status) {
  const std::uint64_t middle = file.size() / 2;
  std::string around(static_cast<std::size_t>(std::min(kSplitSearchBytes + 1, file.size() - middle)), '\0');
  status = file.read(middle, around.size(), around.data());
  if (status != FileReadStatus::ok) return std::nullopt;
  for (std::size_t i = 0; i + 1 < around.size(); ++i) {
    if (around[i] == '\n' || (around[i] == '\r' && around[i + 1] != '\n')) return middle + i + 1;
  }
  return std::nullopt;
}

// What the whole read learns besides the records.
struct WholeFile {
  FileReadStatus status = FileReadStatus::ok;
  LineEndCounter line_ends;
  Utf8Census census;
  bool holds_quotes = false;
};

// Reads the whole file with the runs of `reading`, the second half (of a large
// file) on a helper thread. `after_first_slice` runs once the first slice is read,
// before the helper starts, and may choose the run that indexes the records.
WholeFile read_whole_file(const DocumentFile& file, std::uint64_t first_record, const ScanRequest& request,
                          Reading& reading, const std::function<void(const StretchReader&)>& after_first_slice,
                          const std::function<void()>& between_slices) {
  WholeFile whole;
  const std::uint64_t size = file.size();
  std::optional<std::uint64_t> split;
  if (size >= request.two_halves_from && size > 0) split = second_half_start(file, whole.status);
  if (whole.status != FileReadStatus::ok) return whole;

  StretchReader first(file, 0, split.value_or(size), first_record, StretchReader::Census::judged,
                      request.stop_requested);
  const std::vector<RecordRun*> first_runs = reading.pointers();
  if (first.read_next(first_runs) && between_slices) between_slices();
  if (first.status() != FileReadStatus::ok) {
    whole.status = first.status();
    return whole;
  }
  after_first_slice(first);

  std::vector<SecondHalfRun> second_runs;
  std::optional<StretchReader> second;
  std::thread helper;
  std::mutex mutex;
  std::condition_variable second_half_read;
  bool second_read = !split;  // under mutex
  if (split) {
    bool out_of_memory = false;
    for (std::size_t k = 0; k < reading.runs.size(); ++k) {
      const bool indexes = k == reading.index_at;
      second_runs.push_back({run_from_record_start(reading.runs[k]->format, indexes, std::nullopt, out_of_memory),
                             run_from_inside_quotes(reading.runs[k]->format, indexes)});
    }
    if (out_of_memory) {
      whole.status = FileReadStatus::out_of_memory;
      return whole;
    }
    second.emplace(file, *split, size, *split, StretchReader::Census::judged, request.stop_requested);
    helper = std::thread([&] {
      std::vector<RecordRun*> live;
      do {
        live.clear();
        for (SecondHalfRun& run : second_runs) {
          run.look_for_meeting();
          live.push_back(run.from_record_start.get());
          if (!run.met) live.push_back(run.from_inside_quotes.get());
        }
      } while (second->read_next(live));
      {
        const std::lock_guard lock(mutex);
        second_read = true;
      }
      second_half_read.notify_all();
    });
  }
  const RecordRun& indexing = *reading.runs[reading.index_at];
  while (first.read_next(first_runs)) {
    if (between_slices) between_slices();
    if (request.records_so_far) request.records_so_far(*indexing.starts, indexing.format);
  }
  // The second half may still be reading (from disk, say): the calling thread keeps
  // dispatching meanwhile instead of standing still in the join.
  {
    std::unique_lock lock(mutex);
    dispatch_until(
        lock, second_half_read, [&] { return second_read; },
        [&] {
          if (between_slices) between_slices();
        });
  }
  if (helper.joinable()) helper.join();

  whole.status = first.status();
  if (whole.status == FileReadStatus::ok && second) whole.status = second->status();
  if (whole.status != FileReadStatus::ok) return whole;
  whole.line_ends = first.line_ends();
  whole.census = first.census();
  whole.holds_quotes = first.holds_quotes();
  if (second) {
    whole.line_ends.then(second->line_ends());
    whole.census.close_before_more();
    whole.census.then(second->census());
    whole.holds_quotes |= second->holds_quotes();
    for (std::size_t k = 0; k < reading.runs.size(); ++k) {
      RecordRun& run = *reading.runs[k];
      const std::unique_ptr<RecordRun> rest = second_runs[k].right_reading(run.state == FieldState::quoted);
      continue_with(run, *rest);
      if (run.out_of_memory) whole.status = FileReadStatus::out_of_memory;
    }
  }
  return whole;
}

// A run whose last quoted field never closed reads the file again from that
// field's quote on, as if the quote protected nothing: the record ends at that
// line's end, and the rest of the file is read on. Runs that stopped at the same
// quote read together. Gives the line of the quote that the indexing run read
// again. (A run meets at most one such quote, but nothing here leans on that.)
std::optional<std::int64_t> read_unclosed_quotes_again(const DocumentFile& file, Reading& reading,
                                                       const LineEndCounts& whole_line_ends,
                                                       const std::atomic<bool>* stop_requested, FileReadStatus& status,
                                                       const std::function<void()>& between_slices) {
  std::optional<std::int64_t> line;
  for (;;) {
    std::map<std::uint64_t, std::vector<RecordRun*>> by_quote;
    for (const auto& run : reading.runs) {
      if (run->state == FieldState::quoted && run->last_opening_quote) {
        by_quote[*run->last_opening_quote].push_back(run.get());
      }
    }
    if (by_quote.empty()) return line;
    for (auto& [quote, runs] : by_quote) {
      for (RecordRun* run : runs) {
        run->state = FieldState::unquoted;
        run->read_ahead = 0;
      }
      StretchReader again(file, quote, file.size(), quote, StretchReader::Census::skipped, stop_requested);
      while (again.read_next(runs)) {
        if (between_slices) between_slices();
      }
      status = again.status();
      if (status != FileReadStatus::ok) return line;
      if (!line && std::find(runs.begin(), runs.end(), reading.runs[reading.index_at].get()) != runs.end()) {
        line = 1 + whole_line_ends.total() - again.line_ends().counts().total();
      }
    }
  }
}

// The last record, when no line end closes it, counts too; a line end last of all
// starts no further record.
void finish_run(RecordRun& run, std::uint64_t size) {
  run.tally.add(run.fields);
  if (run.starts != nullptr && run.starts->size() > 1 && (*run.starts)[run.starts->size() - 1] == size) {
    run.starts->pop_back();
  }
}

// The candidates a file's separator is chosen among, read alike: "|" twice, as a
// character of its own (UTF-8) and where it starts a character (code page 936).
constexpr std::size_t kPipeByCodePage936 = kCandidateSeparators.size();

std::vector<RecordFormat> candidate_formats() {
  std::vector<RecordFormat> formats;
  for (const std::string_view separator : kCandidateSeparators) {
    formats.push_back({std::string(separator), CharacterRule::utf8});
  }
  formats.push_back({"|", CharacterRule::code_page_936});
  return formats;
}

// The candidate that wins for a document of this encoding, as a run of `reading`.
std::size_t winning_run(const Reading& reading, EncodingCode encoding) {
  std::array<FieldCountTally, kCandidateSeparators.size()> tallies;
  for (std::size_t k = 0; k < tallies.size(); ++k) tallies[k] = reading.runs[k]->tally;
  if (character_rule_of(encoding) == CharacterRule::code_page_936) {
    tallies.back() = reading.runs[kPipeByCodePage936]->tally;
  }
  const std::size_t chosen = chosen_candidate(tallies);
  return chosen + 1 == tallies.size() && character_rule_of(encoding) == CharacterRule::code_page_936
             ? kPipeByCodePage936
             : chosen;
}

EncodingCode encoding_of(const ScanRequest& request, std::string_view head, const Utf8Census& census) {
  return request.encoding != EncodingCode::undecided ? request.encoding : detect_encoding(head, census);
}

}  // namespace

FileScan scan_file(std::shared_ptr<const DocumentFile> file, const ScanRequest& request,
                   const std::function<void()>& between_slices) {
  FileScan scan;
  const std::uint64_t size = file->size();
  scan.head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, PREVIEW_BYTES)));
  scan.status = file->read(0, scan.head.size(), scan.head.data());
  if (scan.status != FileReadStatus::ok) return scan;
  const std::uint64_t first_record = scan.head.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;

  // The records are found by one run while the candidates' fields are counted: the
  // run of the separator the first slice favours, unless the format is given.
  Reading reading;
  bool out_of_memory = false;
  const std::vector<RecordFormat> formats =
      request.format ? std::vector<RecordFormat>{*request.format} : candidate_formats();
  for (const RecordFormat& format : formats) {
    reading.runs.push_back(run_from_record_start(format, true, first_record, out_of_memory));
  }
  if (out_of_memory) {
    scan.status = FileReadStatus::out_of_memory;
    return scan;
  }
  const auto choose_index = [&](const StretchReader& first_slice) {
    if (!request.format) reading.index_at = winning_run(reading, encoding_of(request, scan.head, first_slice.census()));
    for (std::size_t k = 0; k < reading.runs.size(); ++k) {
      if (k != reading.index_at) reading.runs[k]->starts = nullptr;
    }
  };
  WholeFile whole = read_whole_file(*file, first_record, request, reading, choose_index, between_slices);
  std::optional<std::int64_t> unclosed_quote_line;
  if (whole.status == FileReadStatus::ok) {
    unclosed_quote_line = read_unclosed_quotes_again(*file, reading, whole.line_ends.counts(), request.stop_requested,
                                                     whole.status, between_slices);
  }
  scan.status = whole.status;
  if (scan.status != FileReadStatus::ok) return scan;
  for (const auto& run : reading.runs) finish_run(*run, size);
  scan.line_ends = whole.line_ends;
  scan.census = whole.census;
  scan.encoding = encoding_of(request, scan.head, scan.census);

  RecordRun& index = *reading.runs[reading.index_at];
  RecordFormat format = request.format ? *request.format : reading.runs[winning_run(reading, scan.encoding)]->format;
  format.characters = request.format ? format.characters : character_rule_of(scan.encoding);
  if (whole.holds_quotes && !finds_same_records(index.format, format)) {
    // The whole file favours a separator that cuts it into other records than the
    // one its first slice favoured: its records are found again.
    FileScan again = scan_file(
        file, ScanRequest{scan.encoding, format, request.two_halves_from, request.stop_requested}, between_slices);
    again.head = std::move(scan.head);
    again.line_ends = scan.line_ends;
    again.census = scan.census;
    return again;
  }
  scan.records = std::make_shared<DocumentRecords>(
      DocumentRecords{std::move(file), std::make_shared<const RecordIndex>(std::move(*index.starts)), format,
                      whole.holds_quotes, unclosed_quote_line});
  return scan;
}

}  // namespace tarnlow
