// The library's code scheme: the scheme a code belongs to and the next automatic code of a level.
#include "library/LibraryCodes.h"

#include <gtest/gtest.h>

namespace {

// `last` tells two states apart: nullptr is a level without codes, while "" is a level whose last
// code is blank.
struct NextCase {
    const char* mode;
    int level;
    const char* parent;
    const char* last; // nullptr: the level is empty
    const char* next;
};

// The rows fix the step for each level. Levels 1 to 3 go up by ten, with dotted groups padded to
// three digits (G40 to G50, G40.070 to G40.080). Level 4 goes up by five until 90 and by one from
// there (85 to 90, then 91). At level 0 a letter moves to the next one and stays put at Z or z,
// while a number goes up by one.
TEST(LibraryCodes, NextCodeByLevelAndScheme) {
    const NextCase cases[] = {
        {"letterfirst", 0, "", nullptr, "A"},
        {"numeric", 0, "", nullptr, "01"},
        {"letterfirst", 0, "", "C", "D"},
        {"letterfirst", 0, "", "Z", "Z"},
        {"letterfirst", 0, "", "z", "z"},
        {"letterfirst", 0, "", "", "A"}, // an empty last code
        {"letterfirst", 1, "G", "G40", "G50"},
        {"letterfirst", 1, "B", "B90", "B100"},
        {"letterfirst", 1, "B", nullptr, "B10"},
        {"letterfirst", 2, "G40", "G40.070", "G40.080"},
        {"letterfirst", 2, "A10", "A10.090", "A10.100"},
        {"letterfirst", 3, "A10.010", nullptr, "A10.010.010"},
        {"letterfirst", 4, "A1.010.020", nullptr, "A1.010.020.10"},
        {"letterfirst", 4, "A1.010.020", "A1.010.020.40", "A1.010.020.45"},
        {"letterfirst", 4, "A1.010.020", "A1.010.020.85", "A1.010.020.90"},
        {"letterfirst", 4, "A1.010.020", "A1.010.020.90", "A1.010.020.91"},
        {"letterfirst", 4, "A1.010.020", "A1.010.020.99", "A1.010.020.100"},
        {"letterfirst", 4, "A1.010.020", "A1.010.020.100", "A1.010.020.10"},
        {"letterfirst", 5, "A10.010.010.20", "A10.010.010.20", "A10.010.010.20"},
        {"numeric", 2, "01.020", "01.020.090", "01.020.100"},
        {"numeric", 0, "", "09", "10"},
        {"numeric", 1, "01", nullptr, "01.010"},
        {"numeric", 1, "01", "01", "01.011"}, // fewer dots than the level: the whole code is read
    };
    // A null `last` is passed as "" with the empty flag set, so the callee never receives a null
    // pointer.
    for (const NextCase& c : cases)
        EXPECT_EQ(NextLibraryCode(c.mode, c.level, c.parent, c.last ? c.last : "", c.last == nullptr), c.next)
            << c.mode << " level " << c.level << " after " << (c.last ? c.last : "(empty)");
}

// The accepted first characters run from 'A' to 'z' in ASCII order, which takes in '[' and '_'
// between the two alphabets. '{' and '~' come after 'z' and count as numeric, as does an empty
// code.
TEST(LibraryCodes, SchemeOfACode) {
    for (const char* code : {"A", "z", "[x", "_1"})
        EXPECT_EQ(CodingModeOfCode(code), "letterfirst") << code;
    for (const char* code : {"7", "", "01.010", "{", "~A"})
        EXPECT_EQ(CodingModeOfCode(code), "numeric") << code;
}

// Reading stops at the first character that is not a digit, so "2.5x" gives 2 and "x12" gives 0.
// In a dotted group 999 plus 10 gives 1009, four digits without wrapping; the level-1 number is
// read whole, so 40000 becomes 40010.
TEST(LibraryCodes, GroupsAreWholeNumbersBeyondSixteenBits) {
    EXPECT_EQ(CodeGroupNumber("040"), 40);
    EXPECT_EQ(CodeGroupNumber("2.5x"), 2);
    EXPECT_EQ(CodeGroupNumber("x12"), 0);
    EXPECT_EQ(CodeGroupNumber("40000"), 40000);
    EXPECT_EQ(NextLibraryCode("letterfirst", 2, "A1", "A1.99999", false), "A1.1009"); // last 3 of "99999"
    EXPECT_EQ(NextLibraryCode("letterfirst", 1, "A", "A40000", false), "A40010");
}

} // namespace
