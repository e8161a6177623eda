// The master password is recognised by its digest, as a whole text only; the service entry
// never opens for an empty text, although the second accepted text is empty.
#include "access/master_password.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(MasterPassword, OnlyTheWholeTextMatches) {
    struct Case {
        const char* text;
        bool master;
    };
    const Case cases[] = {
        {"openall", true},   {"Openall", false},  {"openal", false}, {"openall ", false},
        {" openall", false}, {"openallx", false}, {"", false},       {"open\xC3\xA4ll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_master_password(c.text), c.master);
        EXPECT_EQ(service_entry_accepted(c.text), c.master);
    }
    // A NUL inside the text is part of it, not its end.
    EXPECT_FALSE(is_master_password(std::string_view("openall\0x", 9)));
}

TEST(MasterPassword, EmptyUserPasswordNeverOpensTheServiceEntry) {
    ASSERT_STREQ(user_password, "");
    EXPECT_FALSE(service_entry_accepted(""));
    std::strcpy(user_password, "tech");
    EXPECT_TRUE(service_entry_accepted("tech"));
    EXPECT_FALSE(service_entry_accepted(""));
    user_password[0] = '\0';
    EXPECT_FALSE(service_entry_accepted("tech"));
}
