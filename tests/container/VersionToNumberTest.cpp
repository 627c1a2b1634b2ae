#include "updater/engine/uEdition.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

uint32_t Bytes4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

} // namespace

TEST(VersionToNumber, PacksOneBytePerPartFromTheTop)
{
    const struct {
        const char* text;
        uint32_t number;
    } cases[] = {
        {"3.10.2", Bytes4(3, 10, 2, 0)},
        {"3.10.2.7", Bytes4(3, 10, 2, 7)},
        {"3.10.2.x", Bytes4(3, 10, 2, 255)},   // a build that is not a number matches any
        {"3.10.2.", Bytes4(3, 10, 2, 0)},      // a dot at the end ends the text
        {"3.10.2.7.1", 0},                     // more than four parts
        {"1.2.3.4.x", 0},
        {"", 0},
        {"3", Bytes4(3, 0, 0, 0)},
        {"3.10", Bytes4(3, 10, 0, 0)},
        {"3.300.1", Bytes4(3, 44, 1, 0)},      // low 8 bits of 300
        {"256.257.258.259", Bytes4(0, 1, 2, 3)},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"-1.0.0", Bytes4(255, 0, 0, 0)},
        {"+3.010.2", Bytes4(3, 10, 2, 0)},
        {" 3. 10.2", Bytes4(3, 10, 2, 0)},   // blanks in front of a number
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionToNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(VersionToNumber, RaisesAConversionErrorForAFirstSecondOrThirdPartThatIsNoInteger)
{
    const char* cases[] = {
        "3.x.2", "x.10.2", "3.10.x", "3.10.2x", "3 .10.2", "3..2", ".3.10.2", "3.10.99999999999", "3.-.2",
    };
    for (const char* c : cases) {
        bool raised = false;
        try {
            VersionToNumber(c);
        } catch (const EConvertError&) {
            raised = true;
        }
        EXPECT_TRUE(raised) << '"' << c << '"';
    }
}
