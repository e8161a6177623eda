// Pairing and acceptance sequences against a scripted unit over TCP: the exact requests,
// the version check, what lands in the parameter copies, and where a failing step stops.
#include "link/identification.h"

#include "access/lock_state.h"
#include "link/orders.h"
#include "parameters/para_record.h"
#include "runtime/runtime.h"
#include "tests/link/link_peer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace linktest;

namespace {

// program_version_tag turns this title into "V4.05", so a unit reporting V4.05 matches and no
// version question is asked.
constexpr const char* TITLE = "R-OPT-MOD7 Rudaz E4.05";

// The text is packed low byte first into words, ending with a NUL and padded to an even length.
// For example, "ab" becomes "ab\0\0", which gives the words 0x6261 and 0x0000.
std::vector<uint16_t> text_words(const std::string& text) {
    std::string bytes = text;
    bytes.push_back('\0');
    if (bytes.size() % 2) bytes.push_back('\0');
    std::vector<uint16_t> w;
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        w.push_back(static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) |
                                          (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    return w;
}

// 228 words that differ per word and per set, so a copy into the wrong record shows.
std::vector<uint16_t> para_words(uint16_t seed) {
    std::vector<uint16_t> w(PARA_WORDS);
    // seed + 3*i wraps modulo 65536.
    for (int i = 0; i < PARA_WORDS; ++i) w[static_cast<std::size_t>(i)] = static_cast<uint16_t>(seed + 3 * i);
    return w;
}

ParaRecord record_of(const std::vector<uint16_t>& words) {
    ParaRecord r{};
    para_decode(words.data(), r);
    return r;
}

bool same(const ParaRecord& a, const ParaRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The fixture connects the link over TCP to a fresh scripted peer. The dialog's status and confirm
// callbacks record every status line and question title, and confirm returns `answer`.
class Sequences : public ::testing::Test {
  protected:
    void SetUp() override {
        init_rs232(connect, 0, 0, -1);
        exch_active = 0;
        peer = std::make_unique<TcpPeer>();
        // The link must connect to the peer's ephemeral port on localhost; init_tcp must report 1.
        ASSERT_EQ(init_tcp(connect, peer->port(), "127.0.0.1", 1), 1);
        dialog.status = [this](const char* t) { statuses.emplace_back(t); };
        dialog.confirm = [this](const char* title, const char*) {
            questions.emplace_back(title);
            return answer;
        };
        statuses.clear();
        questions.clear();
        uc_version = 0.0;
        password_lock_status = LOCK_LOCKED;
    }
    void TearDown() override {
        init_rs232(connect, 0, 0, -1);
        peer.reset();
        // The link is closed before the peer is destroyed, and pending events are then run.
        rt::process_system_events();
    }
    // Search (sensor 42), version text, then a password reply.
    void script_pairing(const std::string& version, uint16_t password_reply) {
        // The peer answers each received request with the next scripted reply, in order. The
        // sensor number is the value field of the search reply.
        peer->script.push_back(reply(make_frame(ORD_SEARCH, 42)));
        peer->script.push_back(reply(make_frame(ORD_VERSION, 0, text_words(version))));
        peer->script.push_back(reply(make_frame(ORD_PASSWORD, password_reply)));
    }

    std::unique_ptr<TcpPeer> peer;
    LinkDialog dialog;
    std::vector<std::string> statuses, questions;
    bool answer = false;
};

TEST_F(Sequences, PairingSendsSearchVersionAndPasswordQuery) {
    script_pairing("R-OPT-MOD7 V4.05 {SIM 2ch}", PW_REPLY_OK);
    ASSERT_EQ(pair_with_unit(connect, TITLE, dialog), LINK_OK);

    ASSERT_EQ(peer->requests.size(), 3u);
    // Search carries 16 zero words, version carries none, and the password query carries PW_QUERY
    // as its value with 32 zero words.
    EXPECT_EQ(peer->requests[0], make_frame(ORD_SEARCH, 0, std::vector<uint16_t>(16, 0)));
    EXPECT_EQ(peer->requests[1], make_frame(ORD_VERSION, 0));
    EXPECT_EQ(peer->requests[2], make_frame(ORD_PASSWORD, PW_QUERY, std::vector<uint16_t>(32, 0)));

    EXPECT_EQ(connect.sensor_number, 42);
    EXPECT_STREQ(connect.ident_text, "R-OPT-MOD7 V4.05 {SIM 2ch}");
    EXPECT_DOUBLE_EQ(uc_version, 4.05);
    EXPECT_DOUBLE_EQ(pc_version, 4.05);
    // A lock of LOCK_LOCKED is expected after the PW_REPLY_OK reply.
    EXPECT_EQ(password_lock_status, LOCK_LOCKED);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(statuses, (std::vector<std::string>{
                            "Searching for control unit ... ", "Searching for control unit ... Success.",
                            "Requesting version info ... ", "R-OPT-MOD7 V4.05 {SIM 2ch}",
                            "Checking password setting ... ", "Checking password setting ... Success."}));
}

TEST_F(Sequences, VersionCheckAndLockState) {
    struct Case {
        const char* unit_text;
        double uc_before;
        bool answer;
        int result;
        bool asked;
        double uc_after;
        std::size_t requests; // 2: no password query
        int32_t lock;         // password reply is 1001 (no protection)
    };
    // A mismatched version asks "Mismatch of versions", and declining stops before the password
    // query with the lock unchanged. Firmware 3.90 gets no query. Text without "V" keeps the
    // previous uc_version, and with a previous 0.0 no query is sent either.
    const Case cases[] = {
        {"R-OPT-MOD7 V4.05", 0.0, false, LINK_OK, false, 4.05, 3, LOCK_NO_PROTECTION},
        {"R-OPT-MOD7 V4.10", 0.0, true, LINK_OK, true, 4.10, 3, LOCK_NO_PROTECTION},
        {"R-OPT-MOD7 V4.10", 0.0, false, SEQ_VERSION_DECLINED, true, 4.10, 2, LOCK_LOCKED},
        // Older firmware knows no password: no query, no protection.
        {"R-OPT-MOD7 V3.90", 0.0, true, LINK_OK, true, 3.90, 2, LOCK_NO_PROTECTION},
        // No "V": no question, and the version of the previous pairing stays.
        {"R-OPT-MOD7 X", 4.20, false, LINK_OK, false, 4.20, 3, LOCK_NO_PROTECTION},
        {"R-OPT-MOD7 X", 0.0, false, LINK_OK, false, 0.0, 2, LOCK_NO_PROTECTION},
        // A "V" without digits after it still differs from the program's version.
        {"VENDOR", 4.05, true, LINK_OK, true, 4.05, 3, LOCK_NO_PROTECTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.unit_text) + " before " + std::to_string(c.uc_before));
        // SetUp runs again for each case, replacing the peer and destroying the previous one, so
        // each case starts with an empty script and request list. The fixture's own TearDown still
        // runs after the loop.
        SetUp();
        uc_version = c.uc_before;
        answer = c.answer;
        script_pairing(c.unit_text, PW_REPLY_NO_PROTECTION);
        EXPECT_EQ(pair_with_unit(connect, TITLE, dialog), c.result);
        EXPECT_EQ(!questions.empty(), c.asked);
        if (!questions.empty()) {
            EXPECT_EQ(questions[0], "Mismatch of versions");
        }
        EXPECT_DOUBLE_EQ(uc_version, c.uc_after);
        EXPECT_EQ(peer->requests.size(), c.requests);
        EXPECT_EQ(password_lock_status, c.lock);
        // The identification text is kept only when pairing succeeds; a declined version leaves it
        // empty.
        EXPECT_STREQ(connect.ident_text, c.result == LINK_OK ? c.unit_text : "");
        TearDown();
    }
}

TEST_F(Sequences, FailingPairingStepStopsTheSequence) {
    // The unit answers step k with order 0: nothing after it is sent, the lock stays.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        SetUp();
        password_lock_status = LOCK_UNLOCKED;
        const uint8_t orders[] = {ORD_SEARCH, ORD_VERSION, ORD_PASSWORD};
        for (int i = 0; i < k; ++i)
            peer->script.push_back(
                reply(i == 1 ? make_frame(ORD_VERSION, 0, text_words("U V4.05")) : make_frame(orders[i], 7)));
        peer->script.push_back(reply(make_frame(0, 0)));
        EXPECT_EQ(pair_with_unit(connect, TITLE, dialog), LINK_UNKNOWN_ORDER);
        EXPECT_EQ(peer->requests.size(), static_cast<std::size_t>(k + 1));
        EXPECT_EQ(password_lock_status, LOCK_UNLOCKED);
        // The sensor number is 7 only once a search reply has been accepted.
        EXPECT_EQ(connect.sensor_number, k > 0 ? 7 : 0);
        TearDown();
    }
    SetUp();
    // With no reply, pairing times out after showing only the first status line.
    peer->script.push_back(silence());
    EXPECT_EQ(pair_with_unit(connect, TITLE, dialog), LINK_RECEIVE_TIMEOUT);
    EXPECT_EQ(statuses, std::vector<std::string>{"Searching for control unit ... "});
}

// The run is repeated with both answers to "Load parameter from RAM". Yes copies the RAM set into
// para_pc; no keeps the edited record.
TEST_F(Sequences, AcceptReadsLimitsParametersAndDescriptions) {
    const auto lower = para_words(0x100), upper = para_words(0x2000), ram = para_words(0x7000);
    std::vector<uint16_t> info(READ_BLOCK_WORDS, 0);
    const std::string a = "xRange A\n", b = "xRange B\n";
    // The two range texts are written at byte 0 and byte 256 of the info block and are expected
    // back in unit_lin_info[0] and [1].
    for (std::size_t i = 0; i < a.size(); ++i) reinterpret_cast<char*>(info.data())[i] = a[i];
    for (std::size_t i = 0; i < b.size(); ++i) reinterpret_cast<char*>(info.data())[256 + i] = b[i];

    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        SetUp();
        answer = yes;
        const ParaRecord edited = record_of(para_words(0x5555));
        para_pc = edited;
        peer->script.push_back(reply(make_frame(ORD_LIMITS, 0, lower)));
        peer->script.push_back(reply(make_frame(ORD_LIMITS, 0, upper)));
        peer->script.push_back(reply(make_frame(ORD_READ_PARA, 0, ram)));
        peer->script.push_back(reply(make_frame(ORD_READ_BLOCK, 0, info)));
        ASSERT_EQ(read_limits_and_parameters(connect, dialog), LINK_OK);

        ASSERT_EQ(peer->requests.size(), 4u);
        // Limits are requested with value 1 for the lower set, then 2 for the upper set. The
        // read-block request is the same one built in the frame examples: value 0x1300 and one
        // word 0x0100.
        EXPECT_EQ(peer->requests[0], make_frame(ORD_LIMITS, 1));
        EXPECT_EQ(peer->requests[1], make_frame(ORD_LIMITS, 2));
        EXPECT_EQ(peer->requests[2], make_frame(ORD_READ_PARA, 0));
        EXPECT_EQ(peer->requests[3], (Bytes{0x55, 0xB8, 0x00, 0x13, 0x02, 0x00, 0x57, 0x07, 0x00, 0x01}));
        EXPECT_TRUE(same(para_min, record_of(lower)));
        EXPECT_TRUE(same(para_max, record_of(upper)));
        EXPECT_EQ(pt_para_min, &para_min);
        EXPECT_EQ(pt_para_max, &para_max);
        EXPECT_TRUE(same(para_rd, record_of(ram)));
        EXPECT_TRUE(same(para_pc, yes ? record_of(ram) : edited));
        EXPECT_EQ(questions, std::vector<std::string>{"Load parameter from RAM"});
        EXPECT_EQ(std::string(unit_lin_info[0]), a);
        EXPECT_EQ(std::string(unit_lin_info[1]), b);
        TearDown();
    }
}

TEST_F(Sequences, AcceptStopsAtAShortReply) {
    para_min = ParaRecord{};
    para_max = ParaRecord{};
    const ParaRecord edited = record_of(para_words(0x5555));
    para_pc = edited;
    answer = true;
    peer->script.push_back(reply(make_frame(ORD_LIMITS, 0, para_words(0x100))));
    // A 200-word reply is shorter than PARA_WORDS (228), so the sequence fails with
    // LINK_FRAME_SIZE. The lower limits are already stored, while the upper limits, para_pc and
    // the question are never reached.
    peer->script.push_back(reply(make_frame(ORD_LIMITS, 0, std::vector<uint16_t>(200, 9))));
    EXPECT_EQ(read_limits_and_parameters(connect, dialog), LINK_FRAME_SIZE);
    EXPECT_EQ(peer->requests.size(), 2u);
    EXPECT_TRUE(same(para_min, record_of(para_words(0x100))));
    EXPECT_TRUE(same(para_max, ParaRecord{}));
    EXPECT_TRUE(same(para_pc, edited));
    EXPECT_TRUE(questions.empty());
    EXPECT_STREQ(sequence_result_short_text(LINK_FRAME_SIZE), "FRAME SIZE ERROR");
}

TEST(FoundText, IdentificationSplitAtBraces) {
    // A newline is inserted before the brace only when the text splits into exactly two parts.
    // With three parts, only the text before the first brace is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"name{detail}", "name\n{detail}"},
        {"R-OPT-MOD7 V4.05 {SIM 2ch}", "R-OPT-MOD7 V4.05 \n{SIM 2ch}"},
        {"plain", "plain"},
        {"a{b}c", "a"}, // three parts: the text up to the first brace
        {"{x}", ""},
        {"", ""},
    };
    for (const auto& [ident, expected] : cases) EXPECT_EQ(split_identification(ident), expected) << ident;
}

TEST(FoundText, SerialAndTcpLines) {
    Connect c{};
    c.sensor_number = 42;
    c.com_port = 1;
    std::snprintf(c.ident_text, sizeof c.ident_text, "name{detail}");
    char out[256];
    compose_found_text(c, out, sizeof out);
    // The sensor number is zero-padded to 5 digits. The serial line names COMn while no device is
    // set, and names the device once one is given.
    EXPECT_STREQ(out, "FOUND SENSOR #00042\n\"name\n{detail}\"\nON COM1, LINKED TO SENSOR");

    std::snprintf(c.device, sizeof c.device, "/dev/ttyUSB0");
    compose_found_text(c, out, sizeof out);
    EXPECT_STREQ(out, "FOUND SENSOR #00042\n\"name\n{detail}\"\nON /dev/ttyUSB0, LINKED TO SENSOR");

    // Mode 1 switches to the server line, which shows the host.
    c.mode = 1;
    c.sensor_number = 65535;
    std::snprintf(c.host, sizeof c.host, "sensor.local");
    compose_found_text(c, out, sizeof out);
    EXPECT_STREQ(out, "FOUND SENSOR #65535\n\"name\n{detail}\"\nON (AND LINKED TO) SERVER\n\"sensor.local\"");

    // The longest identification and host still end inside the status text.
    std::memset(c.ident_text, 'I', sizeof c.ident_text - 1);
    std::memset(c.host, 'H', sizeof c.host - 1);
    compose_found_text(c, out, sizeof out);
    // With maximum-length fields the result is cut to fill the buffer exactly, ending in its NUL.
    EXPECT_EQ(std::strlen(out), sizeof out - 1);
}

TEST(VersionTag, FromTheProgramTitle) {
    // An "E" before the number in the title still gives a tag starting with "V".
    EXPECT_EQ(program_version_tag("R-OPT-MOD7 Rudaz E4.05"), "V4.05");
    EXPECT_EQ(program_version_tag("Other V4.10"), "V4.10");
    EXPECT_EQ(program_version_tag("No version"), "");
}

} // namespace
