/*
 * GoogleTest cases for IniDocument. They cover CRLF output in insertion order, round trips of
 * awkward strings and the long long limits, and splitting of long strings into continuation lines
 * that parse joins back. They also cover tolerant reading, typed lookups that tell Missing from
 * Invalid, refusal of non-INI text with the failing line, and file replacement that survives
 * failed writes. The helpers read and write raw bytes, and TempDir makes a scratch directory that
 * it reopens for writing before removing it, because one test leaves it read-only.
 */
#include "toolbox/ini_document.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes, so CR and LF compare exactly.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// mkdtemp creates a unique directory; the destructor restores owner permissions first so that
// remove_all can delete entries even inside a directory a test made read-only.
struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/ini_test_XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
};

} // namespace

TEST(IniDocument, WritesSectionsAndItemsInInsertionOrderWithCrLf) {
    IniDocument ini;
    ini.put_int("Zeta", "Value", -12);
    ini.put_bool("Alpha", "On", true);
    ini.put_string("Zeta", "Name", "say \"hi\"\\");
    ini.put_bool("Alpha", "Off", false);
    ini.put_int("Zeta", "Value", 7); // replaced in place, not moved to the end
    // A byte above 0x7F in a section name is written unchanged.
    ini.put_int("Scanrate (\xB5s)", "Value", 600);
    // Every line ends in CRLF and every section is followed by an empty line; inside the quoted
    // string, the quote and the backslash are escaped.
    EXPECT_EQ(ini.to_text(), "[Zeta]\r\nValue = 7\r\nName = \"say \\\"hi\\\"\\\\\"\r\n\r\n"
                             "[Alpha]\r\nOn = True\r\nOff = False\r\n\r\n"
                             "[Scanrate (\xB5s)]\r\nValue = 600\r\n\r\n");
}

TEST(IniDocument, ReadsBackWhatItWrote) {
    IniDocument a;
    // Control characters, DEL and a byte above 0x7F must come through quote and unquote unchanged.
    a.put_string("S", "Control",
                 std::string("tab\tcr\rlf\nnul\x01"
                             "\x7f\xB5",
                             17));
    a.put_string("S", "Empty", "");
    // This is longer than the value line limit, so to_text splits it into continuation lines and
    // parse must join them into one item again.
    a.put_string("S", "Long", std::string(1024, 'A') + "\"\\" + std::string(100, 'b'));
    // The smallest long long is written as -max - 1, because 9223372036854775808 does not fit as a
    // literal.
    a.put_int("S", "Min", -9223372036854775807LL - 1);
    a.put_int("T", "Max", 9223372036854775807LL);
    IniDocument b;
    IniError err;
    ASSERT_TRUE(b.parse(a.to_text(), &err)) << err.line << ": " << err.message;
    // Identical text after a reparse shows that the continuation lines came back as a single item.
    EXPECT_EQ(b.to_text(), a.to_text());
    for (const char* tag : {"Control", "Empty", "Long"}) {
        std::string x, y;
        ASSERT_EQ(a.get_string("S", tag, x), IniGet::Found);
        ASSERT_EQ(b.get_string("S", tag, y), IniGet::Found) << tag;
        EXPECT_EQ(x, y) << tag;
    }
    long long v = 0;
    ASSERT_EQ(b.get_int("T", "Max", v), IniGet::Found);
    EXPECT_EQ(v, 9223372036854775807LL);
}

TEST(IniDocument, LongStringContinuesOnReadableLinesOfAtMost80Characters) {
    IniDocument ini;
    std::string words;
    // 256 four-digit hex words make a 1024-character value that needs no escapes.
    for (int i = 0; i < 256; ++i) {
        char w[5];
        std::snprintf(w, sizeof w, "%04X", i * 257);
        words += w;
    }
    ini.put_string("HARDWARE INFO", "DATA", words);
    const std::string text = ini.to_text();
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        if (count >= 2 && line != "\r") {
            // The continuation lines start with 7 spaces, the length of the tag DATA plus " = ".
            EXPECT_EQ(line.rfind("       \"", 0), 0u) << line; // indented under the first piece
        }
        // The limit is 80 characters plus two quotes, seven indent spaces and the CR.
        EXPECT_LE(line.size(), 80u + 2 + 7 + 1);
        ++count;
    }
    // 1024 / 80 gives 12 full pieces, plus one piece of 64 characters.
    EXPECT_EQ(count, 1 + 1024 / 80 + 1 + 1); // header, 13 value lines, empty line
    IniDocument back;
    ASSERT_TRUE(back.parse(text));
    std::string got;
    // Names match whatever their ASCII case.
    ASSERT_EQ(back.get_string("hardware info", "data", got), IniGet::Found);
    EXPECT_EQ(got, words);
}

TEST(IniDocument, ReadsTolerantly) {
    // The text starts with a UTF-8 byte order mark, which parse drops. It also mixes comments,
    // padded section names, spaces around '=', LF and CRLF endings, an unquoted string, a UTF-8
    // section name and a last line with no newline.
    const std::string text = "\xEF\xBB\xBF; a comment\n"
                             "  [ First ]  \n"
                             "Value=12\n"
                             "\tFlag   =   true  \r\n"
                             "; between\r\n"
                             "Text = unquoted words\n"
                             "\n"
                             "[Scanrate (\xC2\xB5s)]\n"
                             "Value = 60\n"
                             "[first]\n"
                             "More = -3";
    IniDocument ini;
    IniError err;
    ASSERT_TRUE(ini.parse(text, &err)) << err.line << ": " << err.message;
    ASSERT_EQ(ini.sections().size(), 2u);
    // [first] matches First, so its item is added to the earlier section.
    EXPECT_EQ(ini.item_count("First"), 4); // the repeated section joins the first
    EXPECT_EQ(ini.item_count("Nothing"), -1);
    long long v = 0;
    bool flag = false;
    std::string s;
    EXPECT_EQ(ini.get_int("FIRST", "value", v), IniGet::Found);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(ini.get_bool("First", "Flag", flag), IniGet::Found);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ini.get_string("First", "Text", s), IniGet::Found);
    EXPECT_EQ(s, "unquoted words");
    // The UTF-8 pair C2 B5 in the section name was stored as the single byte B5, so this Latin-1
    // lookup finds it.
    EXPECT_EQ(ini.get_int("Scanrate (\xB5s)", "Value", v), IniGet::Found);
    EXPECT_EQ(v, 60);
    EXPECT_EQ(ini.get_int("First", "More", v), IniGet::Found);
    EXPECT_EQ(v, -3);
}

TEST(IniDocument, TypedReadsTellMissingFromInvalid) {
    // A has trailing text, B overflows long long, C is not a boolean word, D lacks its closing
    // quote, E has a plus sign and F is an empty quoted string.
    IniDocument ini;
    ASSERT_TRUE(
        ini.parse("[S]\nA = 12x\nB = 99999999999999999999\nC = maybe\nD = \"open\nE = +5\nF = \"\"\n"));
    long long v = 0;
    bool b = false;
    std::string s;
    EXPECT_EQ(ini.get_int("S", "A", v), IniGet::Invalid);
    EXPECT_EQ(ini.get_int("S", "B", v), IniGet::Invalid);
    EXPECT_EQ(ini.get_bool("S", "C", b), IniGet::Invalid);
    EXPECT_EQ(ini.get_string("S", "D", s), IniGet::Invalid);
    EXPECT_EQ(ini.get_int("S", "E", v), IniGet::Found);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(ini.get_string("S", "F", s), IniGet::Found);
    EXPECT_EQ(s, "");
    EXPECT_EQ(ini.get_int("S", "Z", v), IniGet::Missing);
    // Missing covers an unknown tag as well as an unknown section.
    EXPECT_EQ(ini.get_int("T", "A", v), IniGet::Missing);
}

TEST(IniDocument, RefusesWhatIsNotIniText) {
    // The first case keeps its NUL through the explicit length; the NUL is refused before any line
    // is read, so the reported line is 0.
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {std::string("[S]\nA = 1\n\0\x01\x02", 12), 0},
        {"just some words\n", 1},
        {"A = 1\n[S]\n", 1},
        {"[S]\nA = 1\n[broken\n", 3},
        {"[S]\n\"piece without an item\"\n", 2},
        {"[S]\nA = 5\n  \"5 is not a string\"\n", 3},
        {"[S]\n= no tag\n", 2},
    };
    // Each case names the line where parse stopped; one such case is a quoted line after an
    // unquoted value, which cannot be a continuation.
    for (const auto& c : cases) {
        IniDocument ini;
        // The item added here must be gone after the failed parse.
        ini.put_int("Old", "x", 1);
        IniError err;
        EXPECT_FALSE(ini.parse(c.text, &err)) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_TRUE(ini.sections().empty());
    }
}

TEST(IniDocument, HugeLinesAndGarbageDoNotCrash) {
    // A 100000-digit integer must come back as Invalid rather than overflow, and a
    // 100000-character quoted string must come back whole.
    std::string text =
        "[S]\nA = " + std::string(100000, '7') + "\nB = \"" + std::string(100000, 'x') + "\"\n";
    IniDocument ini;
    ASSERT_TRUE(ini.parse(text));
    long long v = 0;
    EXPECT_EQ(ini.get_int("S", "A", v), IniGet::Invalid);
    std::string s;
    EXPECT_EQ(ini.get_string("S", "B", s), IniGet::Found);
    EXPECT_EQ(s.size(), 100000u);

    std::string garbage;
    unsigned x = 12345;
    // A linear congruential sequence with a fixed seed gives the same 200000 bytes on every run.
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245u + 12345u;
        garbage += static_cast<char>((x >> 16) | 1); // no NUL, so the line rules decide
    }
    // Every byte is odd, so none of them is '\n', and parse sees one 200000-byte line.
    EXPECT_FALSE(ini.parse(garbage));
}

TEST(IniDocument, FilesAreReplacedWholeAndAFailedWriteKeepsTheOldFile) {
    TempDir dir;
    const fs::path file = dir.path / "Set One.INI"; // the name keeps its case
    IniDocument ini;
    ini.put_int("S", "A", 1);
    // write_file returns 0 on success and -1 on each failure tested here.
    ASSERT_EQ(ini.write_file(file.string()), 0);
    EXPECT_EQ(slurp(file), "[S]\r\nA = 1\r\n\r\n");

    IniDocument back;
    ASSERT_EQ(back.read_file(file.string()), 0);
    EXPECT_EQ(back.to_text(), ini.to_text());

    ::chmod(file.c_str(), 0640);
    // Rewriting over a file with mode 0640 checks that the new file takes over the old mode.
    ini.put_int("S", "A", 2);
    ASSERT_EQ(ini.write_file(file.string()), 0);
    EXPECT_EQ(slurp(file), "[S]\r\nA = 2\r\n\r\n");
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the replaced file keeps its permissions

    if (::geteuid() != 0) { // root writes into read-only directories
        // In a read-only directory the temporary file cannot be created, so the write fails before
        // the file is touched.
        fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
        ini.put_int("S", "A", 3);
        IniError err;
        EXPECT_EQ(ini.write_file(file.string(), &err), -1);
        EXPECT_FALSE(err.message.empty());
        fs::permissions(dir.path, fs::perms::owner_all);
        EXPECT_EQ(slurp(file), "[S]\r\nA = 2\r\n\r\n");
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++entries;
    EXPECT_EQ(entries, 1u); // no temporary file left behind

    // A missing parent directory makes creating the temporary file fail.
    EXPECT_EQ(ini.write_file((dir.path / "missing" / "x.ini").string()), -1);
}

TEST(IniDocument, AWriteThatFailsHalfwayLeavesTheOldFile) {
    // A file-size limit makes the write stop halfway, as a full disk does.
    TempDir dir;
    const fs::path file = dir.path / "full.ini";
    spit(file, "old");
    IniDocument ini;
    ini.put_string("S", "A", std::string(100000, 'z'));
    // The old limit is saved and restored after the write, so that later tests run without the
    // limit.
    struct rlimit old_limit {};
    ::getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    small.rlim_cur = 4096;
    // With SIGXFSZ ignored, going past the size limit makes write fail with an error instead of
    // ending the process.
    auto* old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    IniError err;
    const int rc = ini.write_file(file.string(), &err);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(rc, -1);
    // The rename is never reached, so only the old content remains.
    EXPECT_EQ(slurp(file), "old");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(IniDocument, ReadingMissingOrOddFiles) {
    TempDir dir;
    IniDocument ini;
    IniError err;
    EXPECT_EQ(ini.read_file((dir.path / "nope.ini").string(), &err), -1);
    // Opening a directory read-only succeeds, so it is the regular-file check after fstat that
    // refuses it.
    EXPECT_EQ(ini.read_file(dir.path.string(), &err), -1); // a directory
    spit(dir.path / "bin.ini", std::string("\x7F"
                                           "ELF\0\0\0",
                                           7));
    // The NUL bytes make parse fail, which read_file reports as -2.
    EXPECT_EQ(ini.read_file((dir.path / "bin.ini").string(), &err), -2);
    spit(dir.path / "lf.ini", "[S]\nA = 4\n");
    // Line ends of LF alone are accepted.
    ASSERT_EQ(ini.read_file((dir.path / "lf.ini").string()), 0);
    long long v = 0;
    EXPECT_EQ(ini.get_int("S", "A", v), IniGet::Found);
    EXPECT_EQ(v, 4);
}

TEST(IniDocument, Utf8NamesBecomeLatin1OnlyWhenTheyFit) {
    // The pair C2 B5 becomes the single byte B5.
    EXPECT_EQ(ini_name_to_latin1("Scanrate (\xC2\xB5s)"), "Scanrate (\xB5s)");
    // A lone byte above 0x7F is not a two-byte sequence, so the name is kept as it is.
    EXPECT_EQ(ini_name_to_latin1("Scanrate (\xB5s)"), "Scanrate (\xB5s)");
    EXPECT_EQ(ini_name_to_latin1("plain"), "plain");
    // A three-byte sequence lies beyond Latin-1, so the whole name stays unchanged.
    EXPECT_EQ(ini_name_to_latin1("euro \xE2\x82\xAC"), "euro \xE2\x82\xAC");
}
