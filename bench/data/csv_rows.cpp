/*
 * Generates the benchmark's CSV rows from a seed, with no randomness beyond that seed. RowMaker
 * encodes its fixed word lists once in the constructor. append_row then writes one row into the
 * caller's string and returns the RowFacts of its tested columns. Rows come in blocks of
 * kBlockRows, and start_block fills and shuffles per-block slot arrays for region, each remark
 * marker and amount bucket, so the shares in kRegions and kRemarkMarkers hold exactly in every
 * full block. All fields draw from one generator, so the order of draws fixes the output for a
 * seed.
 */
#include "data/csv_rows.h"

#include <charconv>
#include <stdexcept>

#include "base/text_conversion.h"

namespace tarnlow::bench {
namespace {

// Common characters of GB2312 (so code page 936 holds every one), none of them
// part of a remark marker.
constexpr std::string_view kFillerText =
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主年动同工也能下过子说产种面而方后多"
    "定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还"
    "因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没"
    "结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流"
    "路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处府研";

// Years run from 2020 to 2024, since below(kYears) yields 0 to 4.
constexpr int kFirstYear = 2020;
constexpr int kYears = 5;
constexpr int kMinRemarkCharacters = 4;
constexpr int kRemarkCharacterSpread = 9;  // 4 to 12 characters
// Under Quoting::some, draws 0 to 29 of below(100) quote the address: 30 in a hundred on average.
constexpr int kQuotedAddressPerHundred = 30;
constexpr int kMaxTags = 3;

// Splits text into one view per UTF-8 character, taking each length from its lead byte: under 0x80
// one byte, under 0xE0 two, under 0xF0 three, otherwise four. Each filler character here is three
// bytes.
std::vector<std::string_view> utf8_characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    characters.push_back(text.substr(i, length));
    i += length;
  }
  return characters;
}

// Writes the decimal digits without allocating; 24 chars hold any int64, whose longest form with
// its sign is 20.
void append_number(std::int64_t value, std::string& out) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// Writes 0 to 99 as exactly two digits, so 7 becomes "07"; callers pass months, days and cents
// only.
void append_two_digits(int value, std::string& out) {
  out.push_back(static_cast<char>('0' + value / 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// Fisher-Yates from the top slot down, swapping slot i with a draw in [0, i]. It uses N-1 draws,
// so each block consumes a fixed number of draws.
template <std::size_t N>
void shuffle(std::array<std::uint8_t, N>& slots, SplitMix& random) {
  for (std::size_t i = N - 1; i > 0; --i) std::swap(slots[i], slots[random.below(static_cast<std::uint32_t>(i + 1))]);
}

}  // namespace

RowMaker::RowMaker(TextEncoding encoding, std::uint64_t seed, Quoting quoting)
    : encoding_(encoding),
      quoting_(quoting),
      random_(seed),
      ascii_words_{"alpha", "bravo", "delta", "echo",  "golf",   "hotel", "kilo",   "lima",
                   "nova",  "oscar", "papa",  "romeo", "sierra", "tango", "victor", "zulu"},
      cities_(encoded_all({"北京市", "上海市", "广州市", "深圳市", "杭州市", "成都市", "武汉市", "南京市"})),
      districts_(encoded_all({"朝阳区", "浦东新区", "天河区", "南山区", "西湖区", "武侯区", "江汉区", "鼓楼区"})),
      statuses_{"paid", "shipped", "pending", "returned", "closed"} {
  // Index order is kept, so RowFacts.region and marker indices map straight into regions_ and
  // markers_.
  for (const Share& region : kRegions) regions_.push_back(encoded(region.utf8));
  for (const Share& marker : kRemarkMarkers) markers_.push_back(encoded(marker.utf8));
  // Each filler character is stored as its own encoded string, so pick always returns a whole
  // character, never part of a multi-byte sequence.
  for (std::string_view character : utf8_characters(kFillerText)) {
    for (const Share& marker : kRemarkMarkers) {
      // A stray marker character would make the contains filters match more rows
      // than the counts say.
      if (marker.utf8.find(character) != std::string_view::npos) throw std::logic_error("filler holds a marker");
    }
    filler_characters_.push_back(encoded(character));
  }
}

// The GBK branch dereferences utf8_in_ansi's result without a check, relying on the rule stated
// here.
std::string RowMaker::encoded(std::string_view utf8) const {
  // Every character of the generated rows has a code page 936 form.
  return encoding_ == TextEncoding::gbk ? *utf8_in_ansi(utf8) : std::string(utf8);
}

std::vector<std::string> RowMaker::encoded_all(std::initializer_list<std::string_view> utf8) const {
  std::vector<std::string> texts;
  for (std::string_view text : utf8) texts.push_back(encoded(text));
  return texts;
}

// The order here is the order append_row writes fields, and kAmountField, kRegionField and
// kRemarkField index into it.
std::string RowMaker::header() const { return encoded("编号,金额,日期,地区,备注,标签,地址,货号,数量,状态"); }

// Region slots take each region index per_hundred times, filling exactly 100 because the shares
// add to 100. Each marker sets its first per_hundred rows, such as 10 of 100 for 退货. Amount
// buckets hold 0 to 99 once each. Each array is then shuffled.
void RowMaker::start_block() {
  std::size_t slot = 0;
  for (std::size_t region = 0; region < kRegions.size(); ++region) {
    for (int n = 0; n < kRegions[region].per_hundred; ++n) region_slots_[slot++] = static_cast<std::uint8_t>(region);
  }
  shuffle(region_slots_, random_);
  for (std::size_t marker = 0; marker < kRemarkMarkers.size(); ++marker) {
    for (int r = 0; r < kBlockRows; ++r) marker_slots_[marker][r] = r < kRemarkMarkers[marker].per_hundred ? 1 : 0;
    // Each marker gets its own array and shuffle, so markers fall into rows independently of each
    // other.
    shuffle(marker_slots_[marker], random_);
  }
  for (int r = 0; r < kBlockRows; ++r) amount_buckets_[r] = static_cast<std::uint8_t>(r);
  shuffle(amount_buckets_, random_);
  row_in_block_ = 0;
}

RowFacts RowMaker::append_row(std::string& out) {
  // row_in_block_ starts at kBlockRows, so the first call also builds the first block.
  if (row_in_block_ == kBlockRows) start_block();
  RowFacts facts;
  facts.region = region_slots_[row_in_block_];
  for (std::size_t marker = 0; marker < kRemarkMarkers.size(); ++marker) {
    facts.markers[marker] = marker_slots_[marker][row_in_block_] != 0;
  }
  // Buckets are 10000000 / 100 = 100000 cents wide, and the amount lands 1 to 99999 cents inside
  // one. Bucket 90 gives 9000001 to 9099999 cents, so "> 90000" matches exactly buckets 90 to 99,
  // which is ten rows a block.
  constexpr std::int64_t kBucketCents = kAmountLimitCents / kBlockRows;
  facts.amount_cents =
      amount_buckets_[row_in_block_] * kBucketCents + 1 + random_.below(static_cast<std::uint32_t>(kBucketCents - 1));
  ++row_in_block_;

  append_number(next_id_++, out);
  out.push_back(',');
  // Written as units, a point, then two cents digits: 9000001 cents becomes 90000.01.
  append_number(facts.amount_cents / 100, out);
  out.push_back('.');
  append_two_digits(static_cast<int>(facts.amount_cents % 100), out);
  out.push_back(',');
  append_number(kFirstYear + random_.below(kYears), out);
  out.push_back('-');
  append_two_digits(1 + static_cast<int>(random_.below(12)), out);
  out.push_back('-');
  // Days stop at 28, so every date exists in any month.
  append_two_digits(1 + static_cast<int>(random_.below(28)), out);
  out.push_back(',');
  out += regions_[facts.region];
  out.push_back(',');
  append_remark(facts, out);
  out.push_back(',');
  // Between one and three words joined by spaces, never commas, so the field stays one field.
  const int tags = 1 + static_cast<int>(random_.below(kMaxTags));
  for (int tag = 0; tag < tags; ++tag) {
    if (tag > 0) out.push_back(' ');
    out += pick(ascii_words_);
  }
  out.push_back(',');
  append_address(out);
  out += ",SKU-";
  append_number(100000 + random_.below(900000), out);
  out.push_back(',');
  append_number(1 + random_.below(999), out);
  out.push_back(',');
  out += pick(statuses_);
  return facts;
}

// Filler characters with the row's markers put in at random places between them.
void RowMaker::append_remark(const RowFacts& facts, std::string& out) {
  const int characters = kMinRemarkCharacters + static_cast<int>(random_.below(kRemarkCharacterSpread));
  std::array<int, kRemarkMarkers.size()> marker_place{};
  for (std::size_t marker = 0; marker < kRemarkMarkers.size(); ++marker) {
    // Only the row's own markers draw a place. The others get -1, which no place equals.
    marker_place[marker] = facts.markers[marker] ? static_cast<int>(random_.below(characters + 1)) : -1;
  }
  // The loop runs one past the last filler, so a marker drawn at place == characters ends the
  // remark. Markers sharing a place are written next to each other in kRemarkMarkers order.
  for (int place = 0; place <= characters; ++place) {
    for (std::size_t marker = 0; marker < kRemarkMarkers.size(); ++marker) {
      if (marker_place[marker] == place) out += markers_[marker];
    }
    if (place < characters) out += pick(filler_characters_);
  }
}

void RowMaker::append_address(std::string& out) {
  const std::string& city = pick(cities_);
  const std::string& district = pick(districts_);
  // The draw is made whatever the quoting, so that the other fields stay the same.
  const bool drawn = random_.below(100) < kQuotedAddressPerHundred;
  // every and line_breaks always quote, some quotes when drawn, and none never does.
  const bool quoted =
      quoting_ == Quoting::every || quoting_ == Quoting::line_breaks || (quoting_ == Quoting::some && drawn);
  if (!quoted) {
    out += city;
    out += district;
    return;
  }
  out.push_back('"');
  out += city;
  // next_id_ was already incremented for this row, so the line break falls in rows with ids 9, 19,
  // 29 and so on. The comma in the value is what needs the quotes; unquoted addresses have none.
  out += next_id_ % 10 == 0 && quoting_ == Quoting::line_breaks ? ",\n" : ", ";
  out += district;
  out.push_back('"');
}

}  // namespace tarnlow::bench
