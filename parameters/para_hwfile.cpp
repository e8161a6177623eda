/*
 * Builds the hardware-information export. CC_CMDB_EXPORT_HWFILE reads the parameter words, the
 * version reply and the hardware words over the link, and stops at the first exchange that fails.
 * It then asks for a path, and hwfile_to_ini lays out the document. The program title comes from
 * register_para_hwfile_callbacks and stays empty until that function is called.
 */
#include "parameters/para_hwfile.h"

#include "link/orders.h"
#include "link/serial_com.h"
#include "parameters/para_file.h"
#include "parameters/para_transfer.h"
#include "resources/status_line.h"
#include "runtime/runtime.h"
#include "toolbox/file_paths.h"

#include <cstdio>
#include <string>

namespace {

const char* g_program_title = "";

constexpr int VERSION_BUFFER_WORDS = 256; // 512 bytes

// The version text: the reply's bytes in order, up to the first NUL.
std::string version_text(const uint16_t* words, int count) {
    // Bytes are taken low byte first from each word, so the word 0x4241 yields 'A' and then 'B'. A
    // reply without a NUL uses all count words.
    std::string text;
    for (int i = 0; i < count; ++i) {
        for (int b = 0; b < 2; ++b) {
            const char c = static_cast<char>(b == 0 ? words[i] & 0xFF : words[i] >> 8);
            if (c == '\0') return text;
            text += c;
        }
    }
    return text;
}

} // namespace

void hwfile_to_ini(IniDocument& ini, const char* program_title, const char* firmware_text,
                   const uint16_t (&hwinfo)[HWINFO_WORDS], const ParaRecord& set) {
    ini.put_string("GENERAL INFO", "RIVEV VERSION:", program_title ? program_title : "");
    ini.put_string("GENERAL INFO", "FIRMWARE VERSION:", firmware_text ? firmware_text : "");
    std::string data;
    data.reserve(4 * HWINFO_WORDS);
    for (const uint16_t w : hwinfo) {
        char hex[5];
        // Each word becomes exactly four lowercase hexadecimal digits, for example 10 becomes
        // "000a", so DATA always holds 4 * HWINFO_WORDS characters.
        std::snprintf(hex, sizeof hex, "%04x", w);
        data += hex;
    }
    ini.put_string("HARDWARE INFO", "DATA", data);
    para_to_ini(ini, set, nullptr, nullptr);
}

int CC_CMDB_EXPORT_HWFILE(int, int, int event, void*, int, int) {
    // A right click is reported as handled without doing anything. Every other event apart from a
    // commit is ignored, and so is a commit while exch_active is non-zero.
    if (event == rt::EVT_RIGHT_CLICK) return 1;
    if (event != rt::EVT_COMMIT || exch_active != 0) return 0;

    std::snprintf(str_data, sizeof str_data, "Reading data ... ");
    show_status(str_data);
    uint16_t words[PARA_WORDS];
    int result = parameter_exchange(TRANSFER_READ_RAM, 0, str_data, nullptr, 0, words, PARA_WORDS);
    show_status(str_data);
    if (result != LINK_OK) return 0;
    // para_rd is replaced only after a successful read, before the remaining exchanges run.
    para_decode(words, para_rd);

    uint16_t version[VERSION_BUFFER_WORDS] = {};
    int version_count = 0;
    result =
        exchange_frame(connect, ORD_VERSION, 0, nullptr, 0, version, 0, &version_count, VERSION_BUFFER_WORDS);
    uint16_t hwinfo[HWINFO_WORDS] = {};
    int hw_count = 0;
    // The hardware request runs only after a successful version request. Either failure is shown
    // through switch_status, and no file is asked for.
    if (result == LINK_OK)
        result =
            exchange_frame(connect, ORD_HWINFO, 0, nullptr, 0, hwinfo, HWINFO_WORDS, &hw_count, HWINFO_WORDS);
    if (result != LINK_OK) {
        switch_status(result, str_data);
        show_status(str_data);
        return 0;
    }

    rt::FileRequest request;
    request.directory = last_directory;
    request.pattern = "*.ini";
    request.title = HWFILE_TITLE;
    request.save = true;
    const std::string path = rt::popups().file_select(request);
    if (path.empty()) {
        show_status("No file selected.\n\nNo data was exported.");
        return 0;
    }
    remember_directory(path);

    IniDocument ini;
    hwfile_to_ini(ini, g_program_title, version_text(version, version_count).c_str(), hwinfo, para_rd);
    // A file that could not be written is said so, rather than left to look exported.
    if (ini.write_file(path) != 0) show_status("Error while saving file.");
    return 0;
}

void register_para_hwfile_callbacks(const char* program_title) {
    g_program_title = program_title ? program_title : "";
    rt::register_callback("CC_CMDB_EXPORT_HWFILE", CC_CMDB_EXPORT_HWFILE);
}
