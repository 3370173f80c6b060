// Text that the JSON parser refuses for any reason is a bad file with a message, never an
// exception that ends the program.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/resources.h"

using namespace engine;

TEST(JsonText, EveryRefusalIsAnErrorNamingTheFile) {
    const struct {
        const char* what;
        std::string text;
        const char* reported;
    } cases[] = {
        {"syntax", "{\"objects\": [", "fuzzed.json:1:14: syntax error"},
        {"number past a double", "{\"objects\": [773.7e7778777]}", "fuzzed.json: number overflow"},
        {"long run of digits as an exponent", "[444333E33323]", "fuzzed.json: number overflow"},
        {"huge whole number", "[" + std::string(400, '7') + "]", "fuzzed.json: number overflow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(parseJsonText(c.text, "fuzzed.json", error).has_value());
        EXPECT_NE(error.find(c.reported), std::string::npos) << error;
    }
    std::string error;
    EXPECT_TRUE(parseJsonText("[1e308, 18446744073709551615]", "fine.json", error).has_value()) << error;
}
