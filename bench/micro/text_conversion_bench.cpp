// Text conversion throughput, in bytes of input per second.
//
// The "line" benchmarks convert one line (~100 bytes, like a CSV row) per call,
// cycling through 1024 different lines so that branch prediction cannot learn a
// single input; the result string is allocated per call, as callers do, except
// in the "append" ones, which reuse one output as the field splitter does. The
// "block" benchmarks convert 1 MiB at once.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "base/text_conversion.h"

namespace tarnlow {
namespace {

constexpr std::size_t kLines = 1024;

// Mixed Chinese/ASCII CSV rows, UTF-8, about 100 bytes each.
const std::vector<std::string>& mixed_utf8_lines() {
  static const std::vector<std::string> lines = [] {
    const std::vector<std::string> names = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄强"};
    const std::vector<std::string> cities = {"北京市朝阳区", "上海市浦东新区", "广州市天河区",
                                             "深圳市南山区", "杭州市西湖区",   "成都市武侯区"};
    const std::vector<std::string> states = {"已完成", "待发货", "退款中", "已取消"};
    const std::vector<std::string> notes = {"客户要求尽快发货", "备注：周末不送", "含税价，开具增值税发票",
                                            "VIP客户",          "请联系（手机）", "无"};
    std::mt19937 rng(42);
    auto any = [&](const std::vector<std::string>& v) { return v[rng() % v.size()]; };
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kLines; ++i) {
      std::string line = std::to_string(100000 + rng() % 900000) + ",2024-0" + std::to_string(1 + rng() % 9) + "-1" +
                         std::to_string(rng() % 10) + "," + any(names) + "," + any(cities) + "," +
                         std::to_string(rng() % 100000) + "." + std::to_string(10 + rng() % 90) + "," + any(states) +
                         "," + any(notes) + ",SKU-" + std::to_string(rng() % 10000);
      out.push_back(std::move(line));
    }
    return out;
  }();
  return lines;
}

const std::vector<std::string>& ascii_lines() {
  static const std::vector<std::string> lines = [] {
    std::mt19937 rng(43);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kLines; ++i) {
      std::string line = std::to_string(100000 + rng() % 900000) + ",2024-05-1" + std::to_string(rng() % 10) +
                         ",Zhang Wei,Chaoyang District Beijing," + std::to_string(rng() % 100000) +
                         ".50,completed,deliver before the weekend please,SKU-" + std::to_string(rng() % 10000);
      out.push_back(std::move(line));
    }
    return out;
  }();
  return lines;
}

// The mixed rows in code page 936.
const std::vector<std::string>& mixed_ansi_lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    for (const std::string& line : mixed_utf8_lines()) out.push_back(utf8_in_ansi(line).value());
    return out;
  }();
  return lines;
}

// The mixed code page 936 rows with a note of characters only GB18030's four-byte
// sequences hold, as newer software writes GBK files: 😀👍𠀀㐀.
const std::vector<std::string>& four_byte_ansi_lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    for (const std::string& line : mixed_ansi_lines())
      out.push_back(line + ",\x94\x39\xFC\x36\x94\x39\xD1\x31\x95\x32\x82\x36\x81\x39\xEE\x39");
    return out;
  }();
  return lines;
}

// The mixed UTF-8 rows, every tenth byte a broken sequence, as a file in another
// encoding read as UTF-8 would show.
const std::vector<std::string>& broken_utf8_lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    for (std::string line : mixed_utf8_lines()) {
      for (std::size_t i = 0; i < line.size(); i += 10) line[i] = '\xD6';
      out.push_back(std::move(line));
    }
    return out;
  }();
  return lines;
}

// Runs convert(line) per iteration over the lines and reports input bytes/s.
template <typename Convert>
void run_lines(benchmark::State& state, const std::vector<std::string>& lines, Convert convert) {
  std::size_t i = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const std::string& line = lines[i++ % kLines];
    decltype(auto) result = convert(line);
    benchmark::DoNotOptimize(result.data());
    bytes += static_cast<std::int64_t>(line.size());
  }
  state.SetBytesProcessed(bytes);
  if (state.iterations() > 0) state.counters["bytes/line"] = static_cast<double>(bytes) / state.iterations();
}

std::string to_utf8(const std::string& ansi) { return ansi_to_utf8(ansi); }
std::string repaired(const std::string& utf8) { return utf8_repaired(utf8); }

void BM_AnsiToUtf8_MixedLine(benchmark::State& state) { run_lines(state, mixed_ansi_lines(), to_utf8); }
void BM_AnsiToUtf8_AsciiLine(benchmark::State& state) { run_lines(state, ascii_lines(), to_utf8); }
void BM_AnsiToUtf8_FourByteLine(benchmark::State& state) { run_lines(state, four_byte_ansi_lines(), to_utf8); }
void BM_AppendAnsiAsUtf8_MixedLine(benchmark::State& state) {
  std::string out;
  run_lines(state, mixed_ansi_lines(), [&](const std::string& s) -> std::string& {
    out.clear();
    append_ansi_as_utf8(s, out);
    return out;
  });
}
void BM_Utf8Repaired_MixedLine(benchmark::State& state) { run_lines(state, mixed_utf8_lines(), repaired); }
void BM_Utf8Repaired_AsciiLine(benchmark::State& state) { run_lines(state, ascii_lines(), repaired); }
void BM_Utf8Repaired_BrokenLine(benchmark::State& state) { run_lines(state, broken_utf8_lines(), repaired); }
void BM_AppendUtf8Repaired_MixedLine(benchmark::State& state) {
  std::string out;
  run_lines(state, mixed_utf8_lines(), [&](const std::string& s) -> std::string& {
    out.clear();
    append_utf8_repaired(s, out);
    return out;
  });
}

// 1 MiB made of the lines, one conversion per iteration.
std::string block_of(const std::vector<std::string>& lines) {
  std::string block;
  for (std::size_t i = 0; block.size() < (1u << 20); ++i) block += lines[i % kLines] + "\r\n";
  return block;
}

template <typename Convert>
void run_block(benchmark::State& state, const std::string& block, Convert convert) {
  for (auto _ : state) {
    auto result = convert(block);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
}

void BM_AnsiToUtf8_MixedBlock(benchmark::State& state) {
  static const std::string block = block_of(mixed_ansi_lines());
  run_block(state, block, to_utf8);
}
void BM_AnsiToUtf8_AsciiBlock(benchmark::State& state) {
  static const std::string block = block_of(ascii_lines());
  run_block(state, block, to_utf8);
}
void BM_AnsiToUtf8_FourByteBlock(benchmark::State& state) {
  static const std::string block = block_of(four_byte_ansi_lines());
  run_block(state, block, to_utf8);
}
void BM_Utf8Repaired_MixedBlock(benchmark::State& state) {
  static const std::string block = block_of(mixed_utf8_lines());
  run_block(state, block, repaired);
}
void BM_Utf8Repaired_AsciiBlock(benchmark::State& state) {
  static const std::string block = block_of(ascii_lines());
  run_block(state, block, repaired);
}
void BM_Utf8Repaired_BrokenBlock(benchmark::State& state) {
  static const std::string block = block_of(broken_utf8_lines());
  run_block(state, block, repaired);
}

BENCHMARK(BM_AnsiToUtf8_MixedLine);
BENCHMARK(BM_AnsiToUtf8_AsciiLine);
BENCHMARK(BM_AnsiToUtf8_FourByteLine);
BENCHMARK(BM_AppendAnsiAsUtf8_MixedLine);
BENCHMARK(BM_Utf8Repaired_MixedLine);
BENCHMARK(BM_Utf8Repaired_AsciiLine);
BENCHMARK(BM_Utf8Repaired_BrokenLine);
BENCHMARK(BM_AppendUtf8Repaired_MixedLine);
BENCHMARK(BM_AnsiToUtf8_MixedBlock);
BENCHMARK(BM_AnsiToUtf8_AsciiBlock);
BENCHMARK(BM_AnsiToUtf8_FourByteBlock);
BENCHMARK(BM_Utf8Repaired_MixedBlock);
BENCHMARK(BM_Utf8Repaired_AsciiBlock);
BENCHMARK(BM_Utf8Repaired_BrokenBlock);

}  // namespace
}  // namespace tarnlow
