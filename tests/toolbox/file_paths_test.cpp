/*
 * Checks that directory_of keeps case and the trailing slash, that remember_directory leaves
 * last_directory unchanged when the directory does not fit, and that copy_text cuts and
 * terminates.
 */
#include "toolbox/file_paths.h"

#include <gtest/gtest.h>

TEST(FilePaths, DirectoryKeepsItsCaseAndTrailingSlash) {
    EXPECT_EQ(directory_of("/Home/Op/Sets/Line A.INI"), "/Home/Op/Sets/");
    EXPECT_EQ(directory_of("bare.ini"), "");
    EXPECT_EQ(directory_of("/x.ini"), "/");
    ASSERT_TRUE(remember_directory("/Data/Mixed/Case.ini"));
    EXPECT_STREQ(last_directory, "/Data/Mixed/");
    EXPECT_FALSE(remember_directory("/" + std::string(400, 'd') + "/f.ini"));
    EXPECT_STREQ(last_directory, "/Data/Mixed/"); // a path too long to keep changes nothing
    char small[5];
    copy_text(small, sizeof small, "abcdefgh");
    // Capacity 5 keeps four characters plus the terminator.
    EXPECT_STREQ(small, "abcd");
}
