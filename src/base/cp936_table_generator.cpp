// cp936_table_generator <input.tsv> <output.inc>
//
// Reads data/cp936-to-unicode.tsv (lines "bytes_hex<TAB>utf16_hex<TAB>source",
// '#' lines are comments) and writes the code page 936 decode tables as a C++
// include file:
//
//   kCp936SingleByte[b]                 UTF-16 unit of single byte b (00-80, FF);
//                                       0 for the lead bytes 81-FE.
//   kCp936DoubleByte[(lead - 0x81) * kCp936TrailSpan + (trail - 0x40)]
//                                       UTF-16 unit of lead, trail; 0 at trail 7F.
//
// The input is checked before anything is written: the 130 single bytes and the
// 23940 double-byte positions must all be present exactly once, bytes 00-7F must
// map to themselves, no unit may be a surrogate, no double-byte position may map
// to U+0000, and the mapping must be one-to-one (the encoder is its inverse).
// Any violation is reported with its line number and the program exits with 1.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLeadFirst = 0x81;
constexpr int kLeadCount = 0xFE - 0x81 + 1;  // 126
constexpr int kTrailFirst = 0x40;
constexpr int kTrailSpan = 0xFE - 0x40 + 1;  // 191, trail 7F is a hole
constexpr int kSingleExpected = 130;
constexpr int kDoubleExpected = kLeadCount * (kTrailSpan - 1);  // 23940

bool is_lead(int b) { return b >= 0x81 && b <= 0xFE; }
bool is_trail(int b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

bool parse_hex(const std::string& text, std::size_t digits, unsigned& value) {
  if (text.size() != digits) return false;
  value = 0;
  for (char c : text) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else return false;
    value = value * 16 + d;
  }
  return true;
}

struct Tables {
  std::vector<std::uint16_t> single = std::vector<std::uint16_t>(256, 0);
  std::vector<bool> single_seen = std::vector<bool>(256, false);
  std::vector<std::uint16_t> dbl = std::vector<std::uint16_t>(kLeadCount * kTrailSpan, 0);
  std::vector<bool> dbl_seen = std::vector<bool>(kLeadCount * kTrailSpan, false);
  int single_count = 0;
  int double_count = 0;
};

// Returns an empty string on success, else the reason.
std::string read_tables(std::istream& in, Tables& t) {
  std::vector<int> unit_line(0x10000, 0);  // line where each unit was first seen
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    const std::string where = "line " + std::to_string(line_no) + ": ";
    if (fields.size() != 3) return where + "expected 3 tab-separated columns";
    unsigned unit = 0;
    if (!parse_hex(fields[1], 4, unit)) return where + "bad utf16_hex '" + fields[1] + "'";
    if (unit >= 0xD800 && unit <= 0xDFFF) return where + "surrogate unit " + fields[1];
    unsigned bytes = 0;
    if (fields[0].size() == 2 && parse_hex(fields[0], 2, bytes)) {
      if (is_lead(static_cast<int>(bytes))) return where + "lead byte " + fields[0] + " given as a single byte";
      if (t.single_seen[bytes]) return where + "duplicate single byte " + fields[0];
      if (bytes < 0x80 && unit != bytes) return where + "ASCII byte " + fields[0] + " must map to itself";
      t.single_seen[bytes] = true;
      t.single[bytes] = static_cast<std::uint16_t>(unit);
      ++t.single_count;
    } else if (fields[0].size() == 4 && parse_hex(fields[0], 4, bytes)) {
      const int lead = static_cast<int>(bytes >> 8);
      const int trail = static_cast<int>(bytes & 0xFF);
      if (!is_lead(lead) || !is_trail(trail)) return where + "not a lead/trail pair: " + fields[0];
      if (unit == 0) return where + "double-byte position mapped to U+0000";
      const int index = (lead - kLeadFirst) * kTrailSpan + (trail - kTrailFirst);
      if (t.dbl_seen[index]) return where + "duplicate position " + fields[0];
      t.dbl_seen[index] = true;
      t.dbl[index] = static_cast<std::uint16_t>(unit);
      ++t.double_count;
    } else {
      return where + "bad bytes_hex '" + fields[0] + "'";
    }
    if (unit_line[unit] != 0)
      return where + "U+" + fields[1] + " already mapped on line " + std::to_string(unit_line[unit]) +
             " (the table must be one-to-one)";
    unit_line[unit] = line_no;
  }
  if (in.bad()) return "read error";
  if (t.single_count != kSingleExpected)
    return "expected " + std::to_string(kSingleExpected) + " single bytes, found " + std::to_string(t.single_count);
  if (t.double_count != kDoubleExpected)
    return "expected " + std::to_string(kDoubleExpected) + " double-byte positions, found " +
           std::to_string(t.double_count);
  return {};
}

void write_array(std::ostream& out, const std::vector<std::uint16_t>& values, std::size_t per_line) {
  char buf[16];
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i % per_line == 0) out << (i == 0 ? "    " : "\n    ");
    std::snprintf(buf, sizeof buf, "0x%04X,", values[i]);
    out << buf;
  }
  out << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: cp936_table_generator <input.tsv> <output.inc>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cp936_table_generator: cannot open " << argv[1] << "\n";
    return 1;
  }
  Tables t;
  if (const std::string error = read_tables(in, t); !error.empty()) {
    std::cerr << "cp936_table_generator: " << argv[1] << ": " << error << "\n";
    return 1;
  }

  std::ostringstream out;
  out << "// Generated by cp936_table_generator from cp936-to-unicode.tsv. Do not edit.\n"
         "// Code page 936 (Windows) to UTF-16: "
      << t.single_count << " single bytes, " << t.double_count << " double-byte positions.\n"
      << "// Needs <cstdint>.\n\n"
      << "constexpr int kCp936LeadFirst = 0x" << std::hex << std::uppercase << kLeadFirst << ";\n"
      << "constexpr int kCp936TrailFirst = 0x" << kTrailFirst << ";\n"
      << std::dec << "constexpr int kCp936LeadCount = " << kLeadCount << ";\n"
      << "constexpr int kCp936TrailSpan = " << kTrailSpan << ";  // trail 40-FE; 7F is a hole (0)\n\n"
      << "// Unit of each single byte; 0 for the lead bytes 81-FE.\n"
      << "constexpr std::uint16_t kCp936SingleByte[256] = {\n";
  write_array(out, t.single, 16);
  out << "};\n\n"
      << "// Unit of lead, trail at [(lead - 0x81) * kCp936TrailSpan + (trail - 0x40)]; 0 at trail 7F.\n"
      << "constexpr std::uint16_t kCp936DoubleByte[" << kLeadCount << " * " << kTrailSpan << "] = {\n";
  // One block per lead byte keeps the file readable and diffable.
  for (int lead = 0; lead < kLeadCount; ++lead) {
    char label[32];
    std::snprintf(label, sizeof label, "    // lead %02X\n", lead + kLeadFirst);
    out << label;
    std::vector<std::uint16_t> row(t.dbl.begin() + lead * kTrailSpan, t.dbl.begin() + (lead + 1) * kTrailSpan);
    write_array(out, row, 16);
  }
  out << "};\n";

  const std::string text = out.str();
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  if (!file || !file.write(text.data(), static_cast<std::streamsize>(text.size())) || !file.flush()) {
    std::cerr << "cp936_table_generator: cannot write " << argv[2] << "\n";
    file.close();
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
