// Placement texts: reading every well-formed and malformed shape, writing, and the round trip.
#include "core/model/TPlacement.h"

#include <gtest/gtest.h>

#include <string>

TEST(TPlacement, ParseTable) {
    struct Case {
        std::string text;
        TPlacement expected;
    };
    const Case cases[] = {
        {"1,1,550,400,p", {1, 1, 550, 400, 'p'}},
        {"120,80,600,450,m", {120, 80, 600, 450, 'm'}},
        {"", {50, 50, 410, 320, 0}},
        {"a,20,,300,", {50, 20, 410, 300, 0}},
        // No comma after 30: the third and fourth fields are empty, the remainder "30" no flag.
        {"10,20,30", {10, 20, 410, 320, 0}},
        {"-8,-30,640,480,", {-8, -30, 640, 480, 0}},
        {"1,2,3,4,mp", {1, 2, 3, 4, 'm'}},
        {"1,2,3,4,x", {1, 2, 3, 4, 0}},
        {"1,2,3,4,M", {1, 2, 3, 4, 0}},
        {"1,2,3,4, m", {1, 2, 3, 4, 0}},
        {"1,2,3,4,5,6,m", {1, 2, 3, 4, 0}},
        {" 7,+8,9 ,10,", {7, 8, 410, 10, 0}},
        {"12abc,0x10,1e3,4.5,", {50, 50, 410, 320, 0}},
        {"99999999999999999999,40000,-40000,-32768,", {50, 50, 410, -32768, 0}},
        // The fields are 16-bit window coordinates: 32767 is the last value read.
        {"32767,-32768,32767,32767,", {32767, -32768, 32767, 32767, 0}},
        {"32768,-32769,32768,32768,", {50, 50, 410, 320, 0}},
        {"-,+,--1,,", {50, 50, 410, 320, 0}},
        {",,,,m", {50, 50, 410, 320, 'm'}},
        {"m", {50, 50, 410, 320, 'm'}},
        {std::string("1,\0,3,4,p", 9), {1, 50, 3, 4, 'p'}},
        {"\xff\xfe,\x80,\x01,\x7f,\xff", {50, 50, 410, 320, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParsePlacement(c.text), c.expected) << c.text;
}

TEST(TPlacement, FormatWritesNoCentreFlag) {
    EXPECT_EQ(FormatPlacement(120, 80, 600, 450, true), "120,80,600,450,m");
    EXPECT_EQ(FormatPlacement(-4, -4, 0, 1, false), "-4,-4,0,1,");
    // A default text's "p" is read, but saving writes only the position and size.
    EXPECT_EQ(FormatPlacement(ParsePlacement("1,1,550,400,p")), "1,1,550,400,");
}

TEST(TPlacement, RoundTrip) {
    for (const TPlacement& p : {TPlacement{0, 0, 1, 1, 0}, TPlacement{-100, 32767, 800, 600, 'm'},
                                TPlacement{3, 4, 5, 6, 0}})
        EXPECT_EQ(ParsePlacement(FormatPlacement(p)), p);
}

TEST(TPlacement, UsableOnlyFromTheSmallestUsableWindowUp) {
    const struct {
        const char* text;
        bool usable;
    } cases[] = {
        {"", true},               // the default size
        {"1,1,550,400,p", true},  // a caller's default text
        {"1,1,100,60,", true},    // the smallest usable window
        {"1,1,99,60,", false},    //
        {"1,1,100,59,", false},   //
        {"1,1,0,0,m", false},     // a window never shown
        {"1,1,-550,400,", false}, // negative sizes
        {"1,1,550,-400,", false}, //
        {"1,1,-32768,-32768,", false},
        {"1,1,x,400,", true}, // a width that is no number takes the default
    };
    for (const auto& c : cases) EXPECT_EQ(UsablePlacementText(c.text), c.usable) << c.text;
}
