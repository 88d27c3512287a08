#include "filter/number_of_text.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "test_files.h"

namespace tarnlow::testing {
namespace {

// The decimal comma as C++'s streams read and write numbers.
class DecimalComma : public std::numpunct<char> {
 protected:
  char do_decimal_point() const override { return ','; }
};

// Switches the C library and C++'s global locale to a decimal comma for as long as
// it lives, then back to the locales it found. Locales with a decimal comma are
// often not installed, so the C library's is made here, with localedef, from a
// definition of its numbers alone, into the given folder.
class DecimalCommaLocale {
 public:
  explicit DecimalCommaLocale(const std::filesystem::path& folder)
      : previous_c_(setlocale(LC_ALL, nullptr)), previous_cpp_(std::locale()) {
    const char* locpath = std::getenv("LOCPATH");
    if (locpath != nullptr) previous_locpath_ = locpath;
    std::ofstream(folder / "comma.def") << "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\n"
                                           "END LC_NUMERIC\n";
    // localedef warns of the categories the definition leaves out and says so in
    // its exit status; -c writes the locale all the same.
    const std::string make = "localedef -c -f ANSI_X3.4-1968 -i '" + (folder / "comma.def").string() + "' '" +
                             (folder / "comma").string() + "' >/dev/null 2>&1";
    static_cast<void>(std::system(make.c_str()));
    setenv("LOCPATH", folder.c_str(), 1);
    made_ = setlocale(LC_ALL, "comma") != nullptr && std::string_view(localeconv()->decimal_point) == ",";
    // A locale without a name leaves the C library's locale alone.
    std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
  }
  ~DecimalCommaLocale() {
    std::locale::global(previous_cpp_);
    setlocale(LC_ALL, previous_c_.c_str());
    if (previous_locpath_) {
      setenv("LOCPATH", previous_locpath_->c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  // Whether the C library's locale has the decimal comma.
  bool made() const { return made_; }

 private:
  std::string previous_c_;
  std::locale previous_cpp_;
  std::optional<std::string> previous_locpath_;
  bool made_ = false;
};

TEST(RowFilter, NumberOfTextIsIndependentOfTheLocale) {
  const std::string before = setlocale(LC_ALL, nullptr);
  TemporaryFolder folder;
  {
    const DecimalCommaLocale comma(folder.path());
    ASSERT_TRUE(comma.made()) << "localedef could not make a locale (Debian: the locales package)";
    // Both the C library and C++'s streams now read "3,5" as 3.5.
    ASSERT_EQ(std::strtod("3,5", nullptr), 3.5);
    double streamed = 0;
    std::istringstream("3,5") >> streamed;
    ASSERT_EQ(streamed, 3.5);
    struct Case {
      const char* text;
      double number;
    };
    const Case cases[] = {{"3.5", 3.5}, {"3,5", 3},          {"-2.5e1x", -25}, {"1e+2", 100},
                          {"1e-", 1},   {"1e999", HUGE_VAL}, {"1e-999", 0},    {"0.1", 0.1}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(number_of_text(c.text, EncodingCode::ansi), c.number);
      EXPECT_EQ(number_of_text(c.text, EncodingCode::utf8), c.number);
    }
  }
  EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
}

// GBK bytes as code page 936 makes them: a full-width form is A3 and its ASCII
// byte + 0x80 (１ A3B1, － A3AD, ． A3AE, ｅ A3E5, ， A3AC), the ideographic space is
// A1A1. UTF-8 bytes: U+FF01 to U+FF5E are EF BC 81 to EF BD 9E (１ EF BC 91,
// － EF BC 8D, ． EF BC 8E, ｅ EF BD 85, ， EF BC 8C), the ideographic space is E3 80 80.
TEST(RowFilter, NumberOfTextReadsFullWidthFormsAndBlanks) {
  constexpr auto gbk = EncodingCode::ansi;
  constexpr auto utf8 = EncodingCode::utf8;
  struct Case {
    const char* name;
    EncodingCode encoding;
    std::string_view text;
    double number;
  };
  // clang-format off
  const Case cases[] = {
      {"plain decimal", gbk, "3.5", 3.5},
      {"a comma ends the number", gbk, "3,5", 3},
      {"exponent and text after it", gbk, "-2.5e1x", -25},
      {"exponent with a sign", gbk, "1e+2", 100},
      {"an exponent without digits", gbk, "1e-", 1},
      {"a point alone", gbk, ".", 0},
      {"a sign alone", gbk, "-", 0},
      {"blanks first", gbk, "\t 7", 7},
      {"text", gbk, "abc", 0},
      {"empty", gbk, "", 0},
      {"too large", gbk, "1e999", HUGE_VAL},
      {"too small", gbk, "1e-999", 0},
      {"GBK full-width minus and one", gbk, "\xa3\xad\xa3\xb1", -1},
      {"GBK full-width point and e", gbk, "\xa3\xb1\xa3\xae\xa3\xb5\xa3\xe5\xa3\xb2", 150},
      {"GBK full-width comma ends it", gbk, "\xa3\xb1\xa3\xac\xa3\xb5", 1},
      {"GBK ideographic spaces and a tab first", gbk, "\xa1\xa1\t\xa1\xa1" "7", 7},
      {"GBK full-width digit after ASCII", gbk, "1\xa3\xb2", 12},
      // A3A0 lies just below the full-width forms: read as one it would be a blank.
      {"GBK A3A0 is not a blank", gbk, "\xa3\xa0" "5", 0},
      {"GBK another character first", gbk, "\xd6\xd0" "5", 0},
      {"GBK bytes read as UTF-8", utf8, "\xa3\xb1\xa3\xb2", 0},
      {"UTF-8 full-width digits", utf8, "\xef\xbc\x91\xef\xbc\x92", 12},
      {"UTF-8 full-width minus, point and e", utf8,
       "\xef\xbc\x8d\xef\xbc\x91\xef\xbc\x8e\xef\xbc\x95\xef\xbd\x85\xef\xbc\x92", -150},
      {"UTF-8 full-width comma ends it", utf8, "\xef\xbc\x91\xef\xbc\x8c\xef\xbc\x95", 1},
      {"UTF-8 ideographic spaces and a tab first", utf8, "\xe3\x80\x80\t\xe3\x80\x80" "7", 7},
      {"UTF-8 full-width digit after ASCII", utf8, "1\xef\xbc\x92", 12},
      {"UTF-8 full-width exponent without digits", utf8, "2\xef\xbd\x85", 2},
      // EF BC 80 is U+FF00, just below the full-width forms: read as one it would be a blank.
      {"UTF-8 U+FF00 is not a blank", utf8, "\xef\xbc\x80" "5", 0},
      {"UTF-8 no-break space is not a blank", utf8, "\xc2\xa0" "5", 0},
      {"UTF-8 another character first", utf8, "\xe4\xb8\xad" "5", 0},
      {"UTF-8 a broken sequence first", utf8, "\xef\xbc" "5", 0},
      {"UTF-8 bytes read as GBK", gbk, "\xef\xbc\x91\xef\xbc\x92", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(number_of_text(c.text, c.encoding), c.number);
  }
}

}  // namespace
}  // namespace tarnlow::testing
