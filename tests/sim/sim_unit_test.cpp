// The simulated unit driven in-process with frames from the link's builder.

#include "link/frame.h"
#include "link/orders.h"
#include "sim/sim_unit.h"
#include "tests/sim/sim_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

using namespace sim;
using simtest::parse_all;
using simtest::Parsed;

namespace {

// Fixture holding one SimUnit and a fake millisecond clock. Tests move the unit's time only by
// adding to now_ms_, so record timing is deterministic.
class SimUnitTest : public ::testing::Test {
  protected:
    // Replaces the unit, so every call starts from the config's fresh state. The clock lambda
    // reads now_ms_ at each call, so later changes are seen without registering it again. now_ms_
    // itself is not reset, so time carries over into the new unit.
    void make(SimConfig cfg) {
        unit_ = std::make_unique<SimUnit>(cfg);
        unit_->set_clock([this] { return now_ms_; });
    }
    // Each test starts with a default-configured unit; tests that need other settings call make
    // again, which discards this one.
    void SetUp() override { make(SimConfig{}); }

    // One request; expects exactly one reply frame.
    Parsed ask(uint8_t order, uint16_t value, const std::vector<uint16_t>& words = {}) {
        // handle_bytes returns the raw reply bytes, which may include leading noise. parse_all
        // cuts them into frames, and a dropped request gives an empty vector.
        const auto replies = parse_all(unit_->handle_bytes(make_frame(order, value, words)));
        EXPECT_EQ(replies.size(), 1u) << "order " << int(order);
        // On a count other than one, the failed expectation is recorded and the first frame is
        // returned. When there is no reply, a default Parsed (result 0, order 0, no words) comes
        // back, so callers can still compare fields without indexing an empty vector.
        return replies.empty() ? Parsed{} : replies.front();
    }
    // The whole parameter set as words; a default unit answers with 228 of them.
    std::vector<uint16_t> read_set() { return ask(ORD_READ_PARA, 0).words; }

    std::unique_ptr<SimUnit> unit_;
    // Fake time in milliseconds returned by the unit's clock; tests add to it to pass the
    // channels' record times.
    int64_t now_ms_ = 1000;
};

// Fixed-size password payload filled by password_payload. second defaults to empty for the values
// that carry only one password.
std::vector<uint16_t> password_words(const std::string& first, const std::string& second = {}) {
    std::vector<uint16_t> w(PASSWORD_PAYLOAD_WORDS);
    password_payload(first, second, w.data());
    return w;
}

} // namespace

// Table of one request per row with the reply expected back. Rows with reply_order 0 and no words
// are values outside each order's range, such as limits 3, video 12, blocks 0x1C00 and 0x1380,
// baud 9, password 7, and the unknown orders 99 and 0; all of them are still answered with a valid
// frame.
TEST_F(SimUnitTest, EveryOrderAnswersWithItsShape) {
    SimConfig cfg;
    // The search reply carries this sensor number as its value, checked in the first row.
    cfg.sensor = 42;
    make(cfg);
    struct Case {
        uint8_t order;
        uint16_t value;
        std::vector<uint16_t> payload;
        uint8_t reply_order;
        std::size_t words;
        // The video rows use -1 because their value is the record's write position, which depends
        // on the simulated signal.
        int reply_value; // -1: not checked
    };
    const std::vector<Case> cases = {
        {ORD_SEARCH, 0, std::vector<uint16_t>(SEARCH_WORDS), ORD_SEARCH, 0, 42},
        {ORD_READ_PARA, 0, {}, ORD_READ_PARA, 228, 0},
        {ORD_LIMITS, LIMITS_LOWER, {}, ORD_LIMITS, 228, 0},
        {ORD_LIMITS, LIMITS_UPPER, {}, ORD_LIMITS, 228, 0},
        {ORD_LIMITS, 3, {}, 0, 0, 0},
        {ORD_LOAD_EEPROM, 0, {}, ORD_LOAD_EEPROM, 0, 0},
        {ORD_STORE_EEPROM, 0, {}, ORD_STORE_EEPROM, 0, 0},
        {ORD_LIVE, LIVE_RUN, {}, ORD_LIVE, 36, 0},
        {ORD_VIDEO, 0, {}, ORD_VIDEO, 256, -1},
        {ORD_VIDEO, 11, {}, ORD_VIDEO, 256, -1},
        {ORD_VIDEO, 12, {}, 0, 0, 0},
        {ORD_NORM, 0, {}, ORD_NORM, 0, 0},
        {ORD_RESET, RESET_CHAN_BOTH, {}, ORD_RESET, 0, 0},
        {ORD_READ_BLOCK, LIN_BLOCK_FIRST, {256}, ORD_READ_BLOCK, 256, 0},
        {ORD_READ_BLOCK, 0x1B00, {16}, ORD_READ_BLOCK, 16, 0},
        {ORD_READ_BLOCK, 0x1C00, {256}, 0, 0, 0},
        {ORD_READ_BLOCK, 0x1380, {256}, 0, 0, 0},
        {ORD_BAUD, 4, {}, ORD_BAUD, 0, 0},
        {ORD_BAUD, 9, {}, 0, 0, 0},
        {ORD_HWINFO, 0, {}, ORD_HWINFO, 256, 0},
        {ORD_PASSWORD, PW_QUERY, password_words(""), ORD_PASSWORD, 0, PW_REPLY_NO_PROTECTION},
        {ORD_PASSWORD, 7, password_words(""), 0, 0, 0},
        {ORD_AUTOSEND, AUTOSEND_START, {}, ORD_AUTOSEND, 0, 0},
        {99, 0, {}, 0, 0, 0},
        {0, 0, {}, 0, 0, 0},
    };
    // The rows share one unit, so state left by one row, such as the autosend start, is seen by
    // the rows after it.
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the row's order and value.
        SCOPED_TRACE("order " + std::to_string(c.order) + " value " + std::to_string(c.value));
        const Parsed r = ask(c.order, c.value, c.payload);
        EXPECT_GT(r.result, 0); // both CRCs good
        EXPECT_EQ(r.order, c.reply_order);
        EXPECT_EQ(r.words.size(), c.words);
        if (c.reply_value >= 0) {
            EXPECT_EQ(r.value, c.reply_value);
        }
    }
}

// Covers an even-length text, an odd-length one and one too long. For example, 26 characters plus
// the NUL make 27 bytes, padded to 14 words. 21 characters plus the NUL fill exactly 11 words. The
// 300-character text is cut to 254, giving 128 words or 256 bytes.
TEST_F(SimUnitTest, VersionTextIsTerminatedAndPaddedToWords) {
    const std::vector<std::string> versions = {"R-OPT-MOD7 V4.05 {SIM 2ch}", "R-OPT-MOD7 V4.05 odd!",
                                               std::string(300, 'x')};
    for (const std::string& version : versions) {
        SimConfig cfg;
        cfg.version = version;
        make(cfg);
        const Parsed r = ask(ORD_VERSION, 0);
        ASSERT_GT(r.result, 0);
        char text[512];
        // Decodes the reply words back into characters. The returned count n is compared below as
        // the text's length.
        const int n = version_text(r.words.data(), static_cast<int>(r.words.size()), text, sizeof text);
        // The text with its NUL fits the PC's 256-byte buffer; a longer one is cut.
        const std::string expect = version.substr(0, 254);
        EXPECT_EQ(std::string(text, static_cast<std::size_t>(n)), expect);
        // (size + 2) / 2 rounds the text plus its NUL up to whole words: 26 gives 14 and 21 gives
        // 11.
        EXPECT_EQ(r.words.size(), (expect.size() + 2) / 2);
        EXPECT_LE(r.words.size() * 2, 256u);
    }
}

// Writes sets to RAM, reads them back, then stores and loads them. The reply value of a write,
// read or store is the number of fields outside their limits, and 0 means plausible.
TEST_F(SimUnitTest, ParameterSetWriteReadStoreLoadAndPlausibility) {
    const std::vector<uint16_t> factory = read_set();
    ASSERT_EQ(factory.size(), 228u);

    // Three fields outside their limits: evaluation mode A, averaging B, a 32-bit teach
    // reference; the reserved words pass through untouched.
    std::vector<uint16_t> set = factory;
    // Indices are byte offsets halved into the word vector. 25 is above the upper limit of 21 that
    // the limits test reads at this word.
    set[56 / 2] = 25;
    // Channel B's fields sit 148 bytes after channel A's, as with the reserved word at 64 + 148
    // elsewhere.
    set[(58 + 148) / 2] = 0;
    set[72 / 2] = 0xFFFF; // reference A0 = -1 (low word)
    set[72 / 2 + 1] = 0xFFFF;
    // Reserved words get values that no factory word is checked for, so a write that dropped or
    // reordered them would fail the comparison below.
    set[64 / 2] = 0xBEEF;
    set[448 / 2] = 0x1234;
    // Three fields are out of range, so the count is 3, yet the write still lands in RAM, as the
    // read-back shows.
    EXPECT_EQ(ask(ORD_WRITE_PARA, 0, set).value, 3);
    EXPECT_EQ(read_set(), set);
    // A read repeats the plausibility check on RAM and reports the same count.
    EXPECT_EQ(ask(ORD_READ_PARA, 0).value, 3);

    // An implausible set is not stored; loading brings back the stored one.
    EXPECT_EQ(ask(ORD_STORE_EEPROM, 0).value, 3);
    // Load answers 0 and restores the factory set, which shows the refused store wrote nothing.
    EXPECT_EQ(ask(ORD_LOAD_EEPROM, 0).value, 0);
    EXPECT_EQ(read_set(), factory);

    // A plausible set is stored and survives a change of RAM.
    std::vector<uint16_t> good = factory;
    // 14 lies inside 1..21, and the reserved word at 64 may take any value, so the count is 0.
    good[56 / 2] = 14;
    good[64 / 2] = 0xBEEF;
    EXPECT_EQ(ask(ORD_WRITE_PARA, 0, good).value, 0);
    EXPECT_EQ(ask(ORD_STORE_EEPROM, 0).value, 0);
    // Overwriting RAM with the factory set before loading proves the loaded data came from the
    // stored copy.
    EXPECT_EQ(ask(ORD_WRITE_PARA, 0, factory).value, 0);
    ask(ORD_LOAD_EEPROM, 0);
    EXPECT_EQ(read_set(), good);

    // A set of the wrong size is refused as a whole: answered with order 0 by the strict
    // unit, with 0xFFFF (a failed check) by a lenient one.
    const std::vector<uint16_t> shorter(good.begin(), good.end() - 1);
    // A set one word short gives order 0, and RAM keeps the previously loaded good set.
    EXPECT_EQ(ask(ORD_WRITE_PARA, 0, shorter).order, 0);
    EXPECT_EQ(read_set(), good);
    SimConfig lenient;
    lenient.strict = false;
    // make builds a new unit, so RAM holds the factory set again before the short write.
    make(lenient);
    EXPECT_EQ(ask(ORD_WRITE_PARA, 0, shorter).value, 0xFFFF);
    // Even the lenient unit writes none of the short set.
    EXPECT_EQ(read_set(), factory);
}

// Reads both limit tables and checks that a field exactly at its limit passes while one step
// beyond is counted.
TEST_F(SimUnitTest, LimitTablesBracketTheFactorySet) {
    const auto lower = ask(ORD_LIMITS, LIMITS_LOWER).words;
    const auto upper = ask(ORD_LIMITS, LIMITS_UPPER).words;
    ASSERT_EQ(lower.size(), 228u);
    ASSERT_EQ(upper.size(), 228u);
    // Limits are signed, so words are read as int16_t; the lower limit at 306 would otherwise show
    // as 0xFFFF.
    EXPECT_EQ(static_cast<int16_t>(lower[56 / 2]), 1); // evaluation mode 1..21
    EXPECT_EQ(static_cast<int16_t>(upper[56 / 2]), 21);
    EXPECT_EQ(static_cast<int16_t>(lower[306 / 2]), -1); // input source B -1..1
    // Setting a field to its limit is plausible, one beyond is not.
    std::vector<uint16_t> set = read_set();
    set[60 / 2] = upper[60 / 2];
    EXPECT_EQ(ask(ORD_WRITE_PARA, 0, set).value, 0);
    // One above the upper limit makes exactly one implausible field, so the count is 1.
    set[60 / 2] = static_cast<uint16_t>(upper[60 / 2] + 1);
    EXPECT_EQ(ask(ORD_WRITE_PARA, 0, set).value, 1);
}

// Steps run against one unit in order, and each one depends on the password left by the steps
// before. It starts as "secret", becomes "newpw", is cleared, is set to "abc" by anyone, is
// cleared with the master password, is set to "xyz", and is cleared by the master through
// PW_CLEAR.
TEST_F(SimUnitTest, PasswordFlows) {
    SimConfig cfg;
    cfg.password = "secret";
    make(cfg);
    struct Step {
        uint16_t value;
        std::string first, second;
        uint16_t reply;
    };
    const std::vector<Step> steps = {
        {PW_QUERY, "", "", PW_REPLY_OK},
        {PW_VERIFY, "secreT", "", PW_REPLY_WRONG},
        {PW_VERIFY, "secret", "", PW_REPLY_OK},
        {PW_CHANGE, "wrong", "newpw", PW_REPLY_WRONG},
        {PW_CHANGE, "secret", "newpw", PW_REPLY_STORED},
        {PW_VERIFY, "secret", "", PW_REPLY_WRONG},
        {PW_VERIFY, "newpw", "", PW_REPLY_OK},
        {PW_CLEAR, "nope", "", PW_REPLY_WRONG},
        {PW_CLEAR, "newpw", "", PW_REPLY_NO_PROTECTION},
        {PW_QUERY, "", "", PW_REPLY_NO_PROTECTION},
        {PW_VERIFY, "anything", "", PW_REPLY_NO_PROTECTION},
        {PW_CLEAR_MASTER, MASTER_PASSWORD, "", PW_REPLY_NO_PROTECTION},
        // Without a password anyone may set the first one.
        {PW_CHANGE, "", "abc", PW_REPLY_STORED},
        {PW_QUERY, "", "", PW_REPLY_OK},
        {PW_CLEAR_MASTER, "notmaster", "", PW_REPLY_WRONG},
        {PW_CLEAR_MASTER, MASTER_PASSWORD, "", PW_REPLY_OK},
        {PW_QUERY, "", "", PW_REPLY_NO_PROTECTION},
        {PW_CHANGE, "", "xyz", PW_REPLY_STORED},
        // The master clears through the change order too (new = master password).
        {PW_CLEAR, MASTER_PASSWORD, MASTER_PASSWORD, PW_REPLY_NO_PROTECTION},
        {PW_QUERY, "", "", PW_REPLY_NO_PROTECTION},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        // Only the reply value is compared; the step index in the message identifies the failing
        // step.
        EXPECT_EQ(ask(ORD_PASSWORD, s.value, password_words(s.first, s.second)).value, s.reply)
            << "step " << i;
    }
    // The other spelling of the master clear value is understood as well.
    ask(ORD_PASSWORD, PW_CHANGE, password_words("", "again"));
    EXPECT_EQ(ask(ORD_PASSWORD, 0xA5FF, password_words(MASTER_PASSWORD)).value, PW_REPLY_OK);
    // Checks the unit's own state, not just its reply, to confirm the password was removed.
    EXPECT_TRUE(unit_->password().empty());
}

namespace {

// The PC's assembly of a four-block record: rounds of D, A, C, B, then the rotation that
// puts the sample at the write position first.
std::vector<uint16_t> assemble4(const std::vector<std::vector<uint16_t>>& blocks, int start) {
    // Interleaves four 256-word blocks into 1024 samples: temp[4i + k] takes word i of blocks 3,
    // 0, 2 and 1 for k = 0..3.
    std::vector<uint16_t> temp;
    for (int i = 0; i < 256; ++i)
        for (int b : {3, 0, 2, 1}) temp.push_back(blocks[b][i]);
    // Rotates left so that the sample at index start comes first. For example, start 5 puts
    // blocks[0][1] (i = 1, k = 1) at position 0.
    std::rotate(temp.begin(), temp.begin() + start, temp.end());
    return temp;
}

} // namespace

// Arms both channels, waits out their record times, reads each channel's four blocks, rebuilds the
// record, and then acknowledges the channels one at a time.
TEST_F(SimUnitTest, VideoRecordReadyNoticeBlocksAndWritePosition) {
    // Before the record time no notice; the run loop's poll never gets one.
    EXPECT_EQ(ask(ORD_LIVE, LIVE_VIDEO).value, 0);
    now_ms_ += 250;
    EXPECT_EQ(ask(ORD_LIVE, LIVE_RUN).value, 0); // 0xFC also acknowledges both: re-armed
    now_ms_ += 375;                              // channel B takes half as long again
    // The value is a ready mask: 1 for A and 2 for B. The acknowledgements below confirm this,
    // since clearing A leaves 2 and, after re-arming, A alone gives 1.
    EXPECT_EQ(ask(ORD_LIVE, LIVE_VIDEO).value, 3);
    EXPECT_EQ(ask(ORD_LIVE, LIVE_VIDEO).value, 3); // stays frozen until acknowledged

    // Even video values read channel A and odd values read B. blocks[0..3] hold values 2, 6, 4 and
    // 0 (or 3, 7, 5 and 1), so assemble4 starts each round with the block read with value 0 or 1.
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        std::vector<std::vector<uint16_t>> blocks;
        int start = -1;
        const std::vector<uint16_t> order =
            ch == 0 ? std::vector<uint16_t>{2, 6, 4, 0} : std::vector<uint16_t>{3, 7, 5, 1};
        for (uint16_t v : order) {
            const Parsed r = ask(ORD_VIDEO, v);
            ASSERT_EQ(r.words.size(), 256u);
            blocks.push_back(r.words);
            // Every block reply carries the write position of the same frozen record; the last one
            // is kept.
            start = r.value;
        }
        ASSERT_GE(start, 0);
        ASSERT_LT(start, 1024);
        const std::vector<uint16_t> trace = assemble4(blocks, start);
        // Chronological: the evaluation begin sits at the trigger, 1023 - pretrigger moved
        // back onto the first phase.
        const int trig = unit_->record(ch).trigger_index;
        // The trigger lies at most 3 samples below index 767 of the trace.
        EXPECT_LE(1023 - 256 - trig, 3);
        // The trigger's ring position (start + trig) is a multiple of 4, so it falls in the block
        // read with value 0 or 1.
        EXPECT_EQ((start + trig) % 4, 0);
        // Exactly one sample carries the begin flag, and it is the trigger, which also shows the
        // rotation is right.
        for (int i = 0; i < 1024; ++i) {
            EXPECT_EQ((trace[i] & SAMPLE_EVAL_BEGIN) != 0, i == trig) << i;
        }
        // 0x0FFF strips the flag bits to leave the 12-bit sample. trig is near 767, so both
        // indices stay inside 0..1023.
        EXPECT_GT(trace[trig + 50] & 0x0FFF, (trace[trig - 50] & 0x0FFF) + 500); // the pulse

        // The coarse reads hold phase 0 (8/9) and phase 2 (10/11) of the same record.
        const auto half0 = ask(ORD_VIDEO, static_cast<uint16_t>(8 + ch)).words;
        const auto half2 = ask(ORD_VIDEO, static_cast<uint16_t>(10 + ch)).words;
        // The value 8 or 9 read matches the block from value 0 or 1, and the value 10 or 11 read
        // matches the block from value 4 or 5.
        EXPECT_EQ(half0, blocks[3]);
        EXPECT_EQ(half2, blocks[2]);
    }

    // Acknowledging A re-arms only A.
    EXPECT_EQ(ask(ORD_LIVE, LIVE_AFTER_VIDEO_A).value, 0);
    EXPECT_EQ(ask(ORD_LIVE, LIVE_VIDEO).value, 2);
    EXPECT_EQ(ask(ORD_LIVE, LIVE_AFTER_VIDEO_B).value, 0);
    EXPECT_EQ(ask(ORD_LIVE, LIVE_VIDEO).value, 0);
    now_ms_ += 250; // channel B takes half as long again
    // After both acknowledgements A is ready again 250 ms later and B 125 ms after that, which is
    // 375 ms in all.
    EXPECT_EQ(ask(ORD_LIVE, LIVE_VIDEO).value, 1);
    now_ms_ += 125;
    EXPECT_EQ(ask(ORD_LIVE, LIVE_VIDEO).value, 3);
    // Asking for B only is not among the PC's values: only a lenient unit answers it.
    EXPECT_EQ(ask(ORD_LIVE, LIVE_VIDEO & LIVE_ASK_B).order, 0);
}

// With recording off on A and channel B off, no time is long enough for a ready notice.
TEST_F(SimUnitTest, ChannelWithoutRecordingNeverReportsARecord) {
    std::vector<uint16_t> set = read_set();
    set[60 / 2] = 0;       // skip count A: recording off
    set[306 / 2] = 0xFFFF; // channel B switched off
    // The changed set must still be plausible for the test to mean anything.
    ASSERT_EQ(ask(ORD_WRITE_PARA, 0, set).value, 0);
    ask(ORD_LIVE, LIVE_RUN);
    // Ten seconds is far beyond the 250 and 375 ms that a recording channel needs.
    now_ms_ += 10000;
    EXPECT_EQ(ask(ORD_LIVE, LIVE_VIDEO).value, 0);
}

// Writes every block from LIN_BLOCK_FIRST to LIN_BLOCK_LAST after announcing it, then reads them
// all back.
TEST_F(SimUnitTest, FlashBlocksReadBackWhatWasWritten) {
    std::vector<uint16_t> table(256);
    // i * 97 stays below 65536 for i < 256, so the words are distinct and a shifted or mixed-up
    // block cannot match.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint16_t>(i * 97);

    // Without announcing the block first nothing is written.
    const auto before = ask(ORD_READ_BLOCK, 0x1500, {256}).words;
    // Reply value 1 marks a write that was refused because no block was announced.
    EXPECT_EQ(ask(ORD_LIN_WRITE, 0x1500, table).value, 1);
    EXPECT_EQ(ask(ORD_READ_BLOCK, 0x1500, {256}).words, before);

    for (uint16_t address = LIN_BLOCK_FIRST; address <= LIN_BLOCK_LAST; address += 0x100) {
        SCOPED_TRACE(address);
        // Putting the address in the first word makes each block's content unique, so reading from
        // the wrong block fails.
        table[0] = address;
        EXPECT_EQ(ask(ORD_LIN_ANNOUNCE, address).order, ORD_LIN_ANNOUNCE);
        EXPECT_EQ(ask(ORD_LIN_WRITE, address, table).value, 0);
    }
    for (uint16_t address = LIN_BLOCK_FIRST; address <= LIN_BLOCK_LAST; address += 0x100) {
        table[0] = address;
        EXPECT_EQ(ask(ORD_READ_BLOCK, address, {256}).words, table);
    }
}

TEST_F(SimUnitTest, InfoBlockHoldsBothDescriptions) {
    // The first block holds the two texts, read as a 256-word block.
    const auto words = ask(ORD_READ_BLOCK, LIN_BLOCK_FIRST, {256}).words;
    ASSERT_EQ(words.size(), 256u);
    // Words are split low byte first. The extra zeroed 513th byte ends the second half's string
    // even if it has no NUL of its own.
    char bytes[513] = {};
    for (int i = 0; i < 256; ++i) {
        bytes[2 * i] = static_cast<char>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(words[i] >> 8);
    }
    for (int half : {0, 256}) {
        const std::string text(bytes + half); // NUL-terminated within its half
        // rfind with position 0 only matches at the start, so this is a prefix check.
        EXPECT_EQ(text.rfind("Range [mm]:    ", 0), 0u) << half;
        EXPECT_NE(text.find("\nLinearized at: "), std::string::npos);
        EXPECT_LT(text.size(), 256u);
    }
}

// Polls 400 live frames and checks value ranges, that each I/O bit changes, the raw swing, and the
// 32-bit counters, and then that a channel reset clears only channel A.
TEST_F(SimUnitTest, LiveFramesMovePlausiblyAndResetPerChannel) {
    // Each array records which states (0 and 1) of one I/O bit have been seen.
    bool in0[2] = {}, in1[2] = {}, out0[2] = {};
    int min_raw = 4095, max_raw = 0;
    Parsed r;
    for (int i = 0; i < 400; ++i) {
        r = ask(ORD_LIVE, LIVE_RUN);
        ASSERT_EQ(r.words.size(), 36u);
        // Each channel's values start at ch * 16 and stay within 12 bits, 0..4095.
        for (int ch = 0; ch < 2; ++ch)
            for (int w = live::RAW; w <= live::LEVEL2; ++w) {
                ASSERT_LE(r.words[ch * 16 + w], 4095) << "word " << ch * 16 + w;
            }
        EXPECT_EQ(r.words[live::SCAN_PERIOD], 600);
        const uint16_t io = r.words[live::IO_BITS];
        // Inputs are bits 8 and 9 and the output is bit 0; each observed state marks its slot.
        in0[(io >> 8) & 1] = in1[(io >> 9) & 1] = out0[io & 1] = true;
        min_raw = std::min<int>(min_raw, r.words[live::RAW]);
        max_raw = std::max<int>(max_raw, r.words[live::RAW]);
    }
    EXPECT_TRUE(in0[0] && in0[1] && in1[0] && in1[1] && out0[0] && out0[1]);
    EXPECT_GT(max_raw - min_raw, 1000);
    // The reported maximum must be at least the largest raw value seen in these polls.
    EXPECT_GE(r.words[live::MAX_RAW], max_raw);
    // Joins two words, low first, into the signed 32-bit counter.
    const auto counter = [](const Parsed& p, int ch) {
        return static_cast<int32_t>(p.words[ch * 16 + live::COUNTER] |
                                    (p.words[ch * 16 + live::COUNTER + 1] << 16));
    };
    ASSERT_GT(counter(r, 0), 0);
    ASSERT_GT(counter(r, 1), 0);
    // The reference is teach set 0's, in 16.16.
    EXPECT_EQ(r.words[live::REFERENCE + 1], 2048);

    ask(ORD_RESET, RESET_CHAN_A);
    r = ask(ORD_LIVE, LIVE_RUN);
    // The counter restarts on reset, so one poll later A is at most 1 while B keeps counting.
    EXPECT_LE(counter(r, 0), 1);
    EXPECT_GT(counter(r, 1), 1);
}

TEST_F(SimUnitTest, SeedMakesTheSignalsRepeatable) {
    // Builds its own local units instead of using the fixture's, so only the seed differs between
    // runs.
    auto frames = [](uint32_t seed) {
        SimConfig cfg;
        cfg.seed = seed;
        SimUnit unit(cfg);
        std::vector<uint8_t> all;
        for (int i = 0; i < 20; ++i) {
            const auto b = unit.handle_bytes(make_frame(ORD_LIVE, LIVE_RUN));
            all.insert(all.end(), b.begin(), b.end());
        }
        return all;
    };
    // Twenty polls of identical bytes for one seed, and a different byte stream for another.
    EXPECT_EQ(frames(7), frames(7));
    EXPECT_NE(frames(7), frames(8));
}

TEST_F(SimUnitTest, RequestsAreFoundInNoiseAndAcrossPieces) {
    // Stray bytes before the request must be skipped by the unit's synchronisation.
    std::vector<uint8_t> bytes = {0x00, 0x55, 0x55, 0x12, 0x55};
    const auto frame = make_frame(ORD_SEARCH, 0, std::vector<uint16_t>(SEARCH_WORDS));
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    // Fed one byte at a time the reply comes with the last byte, once.
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto r = unit_->handle_bytes(std::vector<uint8_t>{bytes[i]});
        // Only the byte that completes the frame may produce the reply.
        EXPECT_TRUE(r.empty() || i + 1 == bytes.size());
        out.insert(out.end(), r.begin(), r.end());
    }
    ASSERT_EQ(parse_all(out).size(), 1u);

    // A request whose payload CRC is wrong is ignored; the next one is answered.
    auto bad = make_frame(ORD_SEARCH, 0, std::vector<uint16_t>(SEARCH_WORDS));
    // Flipping one bit of the last byte breaks the payload CRC, while the header stays valid.
    bad.back() ^= 1;
    // The good frame follows directly in the same call, so the unit must resynchronise after
    // ignoring the bad one.
    bad.insert(bad.end(), frame.begin(), frame.end());
    const auto replies = parse_all(unit_->handle_bytes(bad));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].order, ORD_SEARCH);
}

TEST_F(SimUnitTest, AutosendRunsUntilTheNextRequest) {
    EXPECT_FALSE(unit_->autosend_active());
    ask(ORD_AUTOSEND, AUTOSEND_START);
    EXPECT_TRUE(unit_->autosend_active());
    // Room for the header and 72 payload bytes, the 36 live words.
    uint8_t frame[FRAME_HEADER_SIZE + 72];
    const int n = unit_->build_autosend_frame(frame);
    const auto parsed = parse_all(std::vector<uint8_t>(frame, frame + n));
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_GT(parsed[0].result, 0);
    EXPECT_EQ(parsed[0].order, ORD_LIVE);
    EXPECT_EQ(parsed[0].words.size(), 36u);
    // Any other request stops autosend.
    ask(ORD_SEARCH, 0, std::vector<uint16_t>(SEARCH_WORDS));
    EXPECT_FALSE(unit_->autosend_active());
    ask(ORD_AUTOSEND, AUTOSEND_START);
    // A new connection also stops autosend.
    unit_->connection_opened();
    EXPECT_FALSE(unit_->autosend_active());
}

// Requests and replies are counted separately. Every third request is dropped (3, 6), every second
// reply gets a bad CRC (2, 4), the renamed order comes back as order 0, and the connection closes
// after the fourth reply.
TEST_F(SimUnitTest, FaultsDropCorruptRenameAndClose) {
    SimConfig cfg;
    cfg.drop_every = 3;
    cfg.bad_crc_every = 2;
    cfg.unknown_order = ORD_NORM;
    cfg.close_after = 4;
    make(cfg);
    auto send = [&](uint8_t order) {
        // Each order gets a value it accepts, so only the injected errors change the replies.
        const uint16_t value = order == ORD_LIVE ? LIVE_RUN : order == ORD_RESET ? RESET_CHAN_BOTH : 0;
        return parse_all(unit_->handle_bytes(make_frame(order, value)));
    };

    auto r = send(ORD_LIVE); // request 1, reply 1
    ASSERT_EQ(r.size(), 1u);
    EXPECT_GT(r[0].result, 0);
    r = send(ORD_RESET); // request 2, reply 2: bad CRC on an empty payload
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].result, PARSE_BAD_CRC);
    EXPECT_TRUE(send(ORD_LIVE).empty()); // request 3: lost
    r = send(ORD_NORM);                  // request 4, reply 3: renamed to order 0
    ASSERT_EQ(r.size(), 1u);
    EXPECT_GT(r[0].result, 0);
    EXPECT_EQ(r[0].order, 0);
    EXPECT_FALSE(unit_->close_requested());
    r = send(ORD_LIVE); // request 5, reply 4: bad CRC on a payload, then the connection ends
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].result, PARSE_BAD_CRC);
    EXPECT_TRUE(unit_->close_requested());
    // This request gets no reply and is not counted, since the next connection's first request is
    // number 6.
    EXPECT_TRUE(send(ORD_LIVE).empty());

    // A new connection is served again; the request count goes on over connections.
    unit_->connection_opened();
    EXPECT_FALSE(unit_->close_requested());
    EXPECT_TRUE(send(ORD_LIVE).empty()); // request 6: lost
    r = send(ORD_LIVE);                  // request 7, reply 5
    ASSERT_EQ(r.size(), 1u);
    EXPECT_GT(r[0].result, 0);
}

TEST_F(SimUnitTest, ADroppedOrderIsNeverAnsweredAndChangesNothing) {
    SimConfig cfg;
    cfg.drop_order = ORD_LOAD_EEPROM;
    make(cfg);
    auto send = [&](uint8_t order) { return parse_all(unit_->handle_bytes(make_frame(order, 0))); };
    // The order stays unanswered on every try, not only the first.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(send(ORD_LOAD_EEPROM).empty());
    // Other orders are still answered normally.
    const auto r = send(ORD_STORE_EEPROM);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].order, ORD_STORE_EEPROM);
}

// Noise bytes come before each reply. Counting replies whose noise holds a frame-start byte shows
// the parser skips start bytes that begin no valid frame.
TEST_F(SimUnitTest, NoiseNeverFormsAFrameStart) {
    SimConfig cfg;
    cfg.noise = true;
    make(cfg);
    int junk_with_start = 0;
    for (int i = 0; i < 300; ++i) {
        const auto bytes = unit_->handle_bytes(make_frame(ORD_RESET, 3));
        const auto frames = parse_all(bytes);
        ASSERT_EQ(frames.size(), 1u);
        ASSERT_GT(frames[0].result, 0);
        EXPECT_EQ(frames[0].order, ORD_RESET);
        // An ORD_RESET reply has no payload, so its frame is the last 8 bytes and everything
        // before is noise.
        ASSERT_GT(bytes.size(), 8u);
        const std::size_t junk = bytes.size() - 8;
        if (std::find(bytes.begin(), bytes.begin() + static_cast<long>(junk), FRAME_START) !=
            bytes.begin() + static_cast<long>(junk))
            ++junk_with_start;
    }
    EXPECT_GT(junk_with_start, 100);
}

// Each broken request must be answered with order 0 and no words, and reported exactly once
// through the sink with a line starting "PROTOCOL VIOLATION". Afterwards every value the PC sends
// must pass without a report.
TEST_F(SimUnitTest, EveryRequestThatBreaksTheCommandSetIsReportedAndAnsweredWithOrderZero) {
    std::vector<std::string> reported;
    // The sink receives one text line per rule the request breaks.
    unit_->set_violation_sink([&](const std::string& line) { reported.push_back(line); });
    const std::vector<uint16_t> none;
    struct Case {
        uint8_t order;
        uint16_t value;
        std::vector<uint16_t> payload;
    };
    const std::vector<Case> broken = {
        {ORD_WRITE_PARA, 0, std::vector<uint16_t>(227)},
        {ORD_WRITE_PARA, 1, std::vector<uint16_t>(228)},
        {ORD_READ_PARA, 2, none},
        {ORD_READ_PARA, 0, {0}},
        {ORD_STORE_EEPROM, 1, none},
        {ORD_LOAD_EEPROM, 0, {1, 2}},
        {ORD_SEARCH, 0, none},
        {ORD_SEARCH, 0, std::vector<uint16_t>(15)},
        {ORD_SEARCH, 1, std::vector<uint16_t>(16)},
        {ORD_VERSION, 7, none},
        {ORD_LIVE, 0, none},
        {ORD_LIVE, 2, none},
        {ORD_LIVE, LIVE_RUN, {0}},
        {ORD_VIDEO, 12, none},
        {ORD_VIDEO, 0, {0}},
        {ORD_NORM, 1, none},
        {ORD_RESET, 0, none},
        {ORD_RESET, 7, none},
        {ORD_AUTOSEND, 0, none},
        {ORD_AUTOSEND, 2, none},
        {ORD_LIMITS, 0, none},
        {ORD_LIMITS, 3, none},
        {ORD_PASSWORD, PW_QUERY, none},
        {ORD_PASSWORD, PW_VERIFY, std::vector<uint16_t>(31)},
        {ORD_PASSWORD, 4, std::vector<uint16_t>(32)},
        {ORD_LIN_ANNOUNCE, 0x1380, none},
        {ORD_LIN_ANNOUNCE, 0x1C00, none},
        {ORD_LIN_WRITE, 0x1400, std::vector<uint16_t>(255)},
        {ORD_LIN_WRITE, 0x1200, std::vector<uint16_t>(256)},
        {ORD_READ_BLOCK, LIN_BLOCK_FIRST, none},
        {ORD_READ_BLOCK, LIN_BLOCK_FIRST, {0}},
        {ORD_READ_BLOCK, LIN_BLOCK_FIRST, {257}},
        {ORD_READ_BLOCK, 0, {256}},
        {ORD_BAUD, 7, none},
        {ORD_BAUD, 0, {4}},
        {ORD_HWINFO, 1, none},
        {0, 0, none},
        {6, 0, none},
        {10, 0, none},
        {99, 0, none},
        {255, 0, none},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE("order " + std::to_string(c.order) + " value " + std::to_string(c.value) + ", " +
                     std::to_string(c.payload.size()) + " words");
        // Cleared per row so that the size check counts only this request's reports.
        reported.clear();
        const Parsed r = ask(c.order, c.value, c.payload);
        EXPECT_EQ(r.order, 0);
        EXPECT_TRUE(r.words.empty());
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].rfind("PROTOCOL VIOLATION", 0), 0u) << reported[0];
    }
    // The unit's own counter equals the row count, since nothing earlier in this test broke a
    // rule.
    EXPECT_EQ(unit_->violations(), broken.size());

    // Every value the program sends passes.
    reported.clear();
    // read_set() is called while the table is built, before any request in this list is sent.
    const std::vector<Case> fine = {
        {ORD_WRITE_PARA, 0, read_set()},
        {ORD_READ_PARA, 0, none},
        {ORD_STORE_EEPROM, 0, none},
        {ORD_LOAD_EEPROM, 0, none},
        {ORD_SEARCH, 0, std::vector<uint16_t>(16)},
        {ORD_VERSION, 0, none},
        {ORD_LIVE, LIVE_RUN, none},
        {ORD_LIVE, LIVE_VIDEO, none},
        {ORD_LIVE, LIVE_AFTER_VIDEO_A, none},
        {ORD_LIVE, LIVE_AFTER_VIDEO_B, none},
        {ORD_VIDEO, 0, none},
        {ORD_VIDEO, 11, none},
        {ORD_NORM, 0, none},
        {ORD_RESET, RESET_CHAN_A, none},
        {ORD_RESET, RESET_CHAN_B, none},
        {ORD_RESET, RESET_CHAN_BOTH, none},
        {ORD_LIMITS, LIMITS_LOWER, none},
        {ORD_LIMITS, LIMITS_UPPER, none},
        {ORD_PASSWORD, PW_QUERY, password_words("")},
        {ORD_PASSWORD, PW_VERIFY, password_words("x")},
        {ORD_PASSWORD, PW_CHANGE, password_words("", "abc")},
        {ORD_PASSWORD, PW_CLEAR, password_words("abc")},
        {ORD_PASSWORD, PW_CLEAR_MASTER, password_words("openall")},
        {ORD_PASSWORD, 0xA5FF, password_words("openall")},
        {ORD_LIN_ANNOUNCE, 0x1400, none},
        {ORD_LIN_WRITE, 0x1400, std::vector<uint16_t>(256)},
        {ORD_READ_BLOCK, LIN_BLOCK_FIRST, {256}},
        {ORD_READ_BLOCK, LIN_BLOCK_LAST, {1}},
        {ORD_BAUD, 0, none},
        {ORD_BAUD, 6, none},
        {ORD_HWINFO, 0, none},
        {ORD_AUTOSEND, AUTOSEND_START, none},
    };
    for (const Case& c : fine) {
        SCOPED_TRACE("order " + std::to_string(c.order) + " value " + std::to_string(c.value));
        // Only the echoed order is checked; the rows run in sequence, so CHANGE sets "abc" before
        // CLEAR uses it.
        EXPECT_EQ(ask(c.order, c.value, c.payload).order, c.order);
    }
    // gtest evaluates the streamed message only on failure, when reported is non-empty, so front()
    // is then valid.
    EXPECT_TRUE(reported.empty()) << reported.front();
}

TEST_F(SimUnitTest, FactorySetHoldsDistinctNonZeroReservedWords) {
    const auto set = read_set();
    // Reserved words at byte offsets 64, 64 + 148, 448 and 454, each halved to a word index.
    const std::vector<uint16_t> reserved = {set[64 / 2], set[(64 + 148) / 2], set[448 / 2], set[454 / 2]};
    for (uint16_t w : reserved) EXPECT_NE(w, 0);
    // A set as large as the list means no two reserved words are equal.
    EXPECT_EQ(std::set<uint16_t>(reserved.begin(), reserved.end()).size(), reserved.size());
    EXPECT_EQ(ask(ORD_WRITE_PARA, 0, set).value, 0); // and the set is plausible
}

TEST_F(SimUnitTest, NoiseBytesAndReadyRecordsInRunMode) {
    // Covers no noise, a single byte, and lengths that are large compared with a frame.
    for (int n : {0, 1, 600, 1100, 5000}) {
        SimConfig cfg;
        cfg.noise_bytes = n;
        make(cfg);
        const auto bytes = unit_->handle_bytes(make_frame(ORD_VERSION, 0));
        const auto frames = parse_all(bytes);
        ASSERT_EQ(frames.size(), 1u) << n;
        EXPECT_EQ(frames[0].order, ORD_VERSION);
        // The frame is 8 bytes plus two per word, so the remainder is exactly the n noise bytes.
        EXPECT_EQ(bytes.size() - (8 + 2 * frames[0].words.size()), static_cast<std::size_t>(n));
        if (n >= 100) {
            // More than a tenth of the noise is frame-start bytes, so the parser is made to reject
            // many false starts.
            EXPECT_GT(std::count(bytes.begin(), bytes.begin() + n, FRAME_START), n / 10) << n;
        }
    }
    SimConfig cfg;
    // With ready_every 2, every second run poll reports a ready record, and the mask cycles 1, 2,
    // 3 as the sequence below shows.
    cfg.ready_every = 2;
    make(cfg);
    std::vector<int> values;
    for (int i = 0; i < 8; ++i) values.push_back(ask(ORD_LIVE, LIVE_RUN).value);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 0, 2, 0, 3, 0, 1}));
}

// For each requested window count, counts the end flags in channel A's ring. Up to 256 windows, it
// also checks that every begin and end flag sits at a multiple of 4.
TEST_F(SimUnitTest, RecordsCarryTheAskedNumberOfEvaluationWindows) {
    const struct {
        int windows, ends;
    } cases[] = {{1, 1}, {10, 10}, {64, 64}, {256, 256}, {512, 512}, {1024, 1024}};
    for (const auto& c : cases) {
        SimConfig cfg;
        cfg.record_events = c.windows;
        make(cfg);
        // 1000 ms is well past both channels' record times, so both must be ready.
        now_ms_ += 1000;
        ASSERT_EQ(ask(ORD_LIVE, LIVE_VIDEO).value, 3);
        const auto& rec = unit_->record(0);
        int ends = 0, off_phase = 0;
        for (int i = 0; i < 1024; ++i) {
            // The flags are read straight from the unit's ring, not through video blocks.
            const uint16_t w = rec.ring[i];
            if (w & SAMPLE_EVAL_END) ++ends;
            // Up to 256 windows, every event stands where the coarse reads (ring positions
            // 4i) see it; more fill the samples in between.
            if ((w & (SAMPLE_EVAL_BEGIN | SAMPLE_EVAL_END)) && i % 4 != 0) ++off_phase;
        }
        EXPECT_EQ(ends, c.ends) << c.windows << " windows";
        if (c.windows <= 256) {
            EXPECT_EQ(off_phase, 0) << c.windows << " windows";
        }
    }
}
