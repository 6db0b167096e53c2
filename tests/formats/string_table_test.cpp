// String tables: numbers and texts per line in every byte order and line ending, and lines that
// do not fit kept and reported.
#include <gtest/gtest.h>

#include "formats/string_table.h"
#include "testsupport/game_data_writer.h"

using namespace chunk_test;
using formats::string_entry;

namespace {

// Feeds small UTF-16 files to read_string_table and compares the entries and the reported problems
// with literal lists, in file order. The first test covers input that reads without complaint in
// both byte orders, the second input that has to be repaired. Texts are compared as UTF-8. The
// last check writes a table back out through string_table_text.
formats::string_table read(const byte_buffer& b) { return formats::read_string_table({b.data(), b.size()}); }

} // namespace

TEST(StringTable, ReadsNumbersAndTextsWhateverTheLineEndings)
{
    // The empty line gives no entry. A single tab or space ends the number, and blanks after the
    // tab belong to the text. "9" has an empty text and no line end, yet still counts as an entry.
    const std::string text = "12345\tSpear %1NAME%\r\n"
                             "\r\n"
                             "7\t  leading blanks kept\n"
                             "200 OK\n"
                             "42\t\xE6\x97\xA5\xF0\x9F\x98\x80\n"
                             "9\t";
    const std::vector<string_entry> expected = {{12345, "Spear %1NAME%"},
                                                {7, "  leading blanks kept"},
                                                {200, "OK"},
                                                {42, "\xE6\x97\xA5\xF0\x9F\x98\x80"},
                                                {9, ""}};
    for (const bool mark : {true, false}) {
        const formats::string_table table = read(utf16le_file(text, mark));
        EXPECT_EQ(table.entries, expected);
        EXPECT_TRUE(table.problems.empty());
    }
    // Written by hand as big-endian: the mark FE FF, then the high byte of each unit before the
    // low one.
    byte_buffer big = {0xFE, 0xFF};
    for (const char16_t u : std::u16string(u"5\tbig end\n"))
        big.insert(big.end(), {static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)});
    EXPECT_EQ(read(big).entries, (std::vector<string_entry>{{5, "big end"}}));
}

TEST(StringTable, KeepsLinesThatDoNotFitAndSaysWhere)
{
    // The first line has no entry before it to join, so it is reported and its text is dropped.
    // "12x" is not a number, and twenty nines exceed even 64 bits, so both lines are joined whole,
    // tab included, to the entry above them.
    byte_buffer file = utf16le_file("stray first line\n"
                                    "1\tfirst\n"
                                    "continued here\n"
                                    "12x\talso continued\n"
                                    "1\tagain\n"
                                    "99999999999999999999\ttoo long a number\n");
    file.push_back('!'); // half a character
    const formats::string_table table = read(file);
    EXPECT_EQ(table.entries,
              (std::vector<string_entry>{
                  {1, "first\ncontinued here\n12x\talso continued"},
                  {1, "again\n99999999999999999999\ttoo long a number\n\xEF\xBF\xBD"}}));
    EXPECT_EQ(table.problems,
              (std::vector<std::string>{"the file ends in half a character",
                                        "line 1 has no number: stray first line",
                                        "line 3 has no number: joined to entry 1",
                                        "line 4 has no number: joined to entry 1",
                                        "line 5: number 1 is given again",
                                        "line 6 has no number: joined to entry 1",
                                        "line 7 has no number: joined to entry 1"}));
    // Entries are written in the order read, not sorted by number, and the last line gains the
    // line end it lacked.
    EXPECT_EQ(formats::string_table_text(read(utf16le_file("3\tb\n1\ta"))), "3\tb\n1\ta\n");
}
