// rivev-param: parameter files on the command line.
//
//   rivev-param show FILE                      the set as a table
//   rivev-param diff A B                       the fields that differ (exit 1 when any do)
//   rivev-param check FILE [--limits LIMITS]   values outside limits, unreadable items
//
// Exit status: 0 nothing to report, 1 differences or findings, 2 usage or a file that
// cannot be read as INI text.

#include "parameters/para_file.h"
#include "parameters/para_record.h"
#include "toolbox/ini_document.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_FINDINGS = 1;
constexpr int EXIT_TROUBLE = 2;

// Prints the synopsis to stderr and returns the trouble status, so every unknown command or wrong
// argument count ends the program with exit status 2.
int usage() {
    std::fprintf(stderr, "usage: rivev-param show FILE\n"
                         "       rivev-param diff A B\n"
                         "       rivev-param check FILE [--limits LIMITSFILE]\n");
    return EXIT_TROUBLE;
}

bool load(const char* path, IniDocument& ini) {
    IniError err;
    if (ini.read_file(path, &err) == 0) return true;
    if (err.line > 0)
        std::fprintf(stderr, "%s: line %d: %s\n", path, err.line, err.message.c_str());
    else
        std::fprintf(stderr, "%s\n", err.message.c_str());
    return false;
}

// Section names may hold the Latin-1 µ; the terminal most likely speaks UTF-8.
std::string printable(std::string_view text) {
    // Each byte below 0x80 is copied; each higher byte is taken as Latin-1 and written as two
    // UTF-8 bytes. For example, 0xB5 becomes 0xC0|(0xB5>>6) = 0xC2, then 0x80|(0xB5&0x3F) = 0xB5,
    // which is the UTF-8 µ.
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Display width of a printable text (UTF-8 continuation bytes take no room).
std::size_t width_of(const std::string& s) {
    // Counts every byte that is not of the form 10xxxxxx. For example, "µs" from printable (C2 B5
    // 73) counts 2, and plain ASCII counts its length.
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// A cell as wide as the width or wider gets no padding, so an overlong cell pushes the rest of the
// line to the right.
void pad(std::string& line, const std::string& cell, std::size_t width) {
    line += cell;
    for (std::size_t w = width_of(cell); w < width; ++w) line += ' ';
}

// Condition items are shown under a fixed label instead of their item name.
std::string item_label(const ParaField& f) {
    return f.kind == ItemKind::Condition ? std::string("(condition)") : std::string(para_field_item(f));
}

void print_problems(const char* path, const std::vector<ParaFileProblem>& problems) {
    for (const auto& p : problems)
        std::printf("%s: [%s] %s = %s: %s\n", path, printable(p.section).c_str(), printable(p.item).c_str(),
                    printable(p.value).c_str(), p.reason.c_str());
}

// Problems from reading the record and from reading the limits in the same file go into one list.
// The table is still printed when there are problems, but the exit status is then 1.
int show(const char* path) {
    IniDocument ini;
    if (!load(path, ini)) return EXIT_TROUBLE;
    ParaRecord record{};
    std::vector<ParaFileProblem> problems;
    para_from_ini_partly(ini, record, &problems);
    const ParaLimitsFromFile limits = para_limits_from_ini(ini, &problems);

    // The starting widths are the lengths of the headings "Section" (7) and "Item" (4), so no
    // column is narrower than its heading.
    std::size_t w_section = 7, w_item = 4;
    for (const auto& f : para_fields) {
        if (f.kind == ItemKind::None) continue;
        w_section = std::max(w_section, width_of(printable(para_field_section(f))));
        w_item = std::max(w_item, width_of(item_label(f)));
    }
    std::string head;
    pad(head, "Section", w_section + 2);
    pad(head, "Item", w_item + 2);
    head += "Value";
    std::printf("%s\n", head.c_str());
    // The loop runs by index because the limit flags and values are kept per field position i.
    for (int i = 0; i < PARA_FIELD_COUNT; ++i) {
        const ParaField& f = para_fields[i];
        if (f.kind == ItemKind::None) continue;
        std::string line;
        pad(line, printable(para_field_section(f)), w_section + 2);
        pad(line, item_label(f), w_item + 2);
        // Whether an item is present is asked of the document itself, not of the record.
        if (!para_field_in_ini(ini, f)) {
            line += "(missing)";
        } else {
            line += printable(para_field_text(record, f));
            // Either bound may be absent, and the open side is left empty. For example, a field
            // with only an upper limit of 500 shows "[..500]".
            if (limits.has_lower[i] || limits.has_upper[i]) {
                line += "  [";
                line += limits.has_lower[i] ? std::to_string(para_get(limits.lower, f)) : "";
                line += "..";
                line += limits.has_upper[i] ? std::to_string(para_get(limits.upper, f)) : "";
                line += "]";
            }
        }
        std::printf("%s\n", line.c_str());
    }
    print_problems(path, problems);
    return problems.empty() ? 0 : EXIT_FINDINGS;
}

int diff(const char* path_a, const char* path_b) {
    IniDocument a, b;
    // Both files must load before anything is compared. The reading problems of each file are
    // printed before the table.
    if (!load(path_a, a) || !load(path_b, b)) return EXIT_TROUBLE;
    ParaRecord ra{}, rb{};
    std::vector<ParaFileProblem> problems_a, problems_b;
    para_from_ini_partly(a, ra, &problems_a);
    para_from_ini_partly(b, rb, &problems_b);
    print_problems(path_a, problems_a);
    print_problems(path_b, problems_b);

    struct Row {
        std::string name, va, vb;
    };
    std::vector<Row> rows;
    for (const auto& f : para_fields) {
        if (f.kind == ItemKind::None) continue;
        const bool in_a = para_field_in_ini(a, f), in_b = para_field_in_ini(b, f);
        // The printed texts are compared, so an item missing in one file differs from any value,
        // and an item missing in both counts as equal.
        const std::string va = in_a ? printable(para_field_text(ra, f)) : "(missing)";
        const std::string vb = in_b ? printable(para_field_text(rb, f)) : "(missing)";
        if (va != vb) rows.push_back({std::string(para_field_name(f)), va, vb});
    }
    // With no differing field, the exit status is 0 only when neither file had reading problems.
    if (rows.empty()) return problems_a.empty() && problems_b.empty() ? 0 : EXIT_FINDINGS;
    // The A column starts as wide as its path heading, so the heading never runs into the B
    // column.
    std::size_t w_name = 5, w_a = std::strlen(path_a);
    for (const auto& r : rows) {
        w_name = std::max(w_name, r.name.size());
        w_a = std::max(w_a, width_of(r.va));
    }
    std::string head;
    pad(head, "Field", w_name + 2);
    pad(head, printable(path_a), w_a + 2);
    head += printable(path_b);
    std::printf("%s\n", head.c_str());
    for (const auto& r : rows) {
        std::string line;
        pad(line, r.name, w_name + 2);
        pad(line, r.va, w_a + 2);
        line += r.vb;
        std::printf("%s\n", line.c_str());
    }
    return EXIT_FINDINGS;
}

int check(const char* path, const char* limits_path) {
    IniDocument ini;
    if (!load(path, ini)) return EXIT_TROUBLE;
    IniDocument limits_ini;
    if (limits_path && !load(limits_path, limits_ini)) return EXIT_TROUBLE;
    ParaRecord record{};
    std::vector<ParaFileProblem> problems;
    para_from_ini_partly(ini, record, &problems);
    std::vector<ParaFileProblem> limit_problems;
    // The limits come from the separate file when one is given, otherwise from the checked file.
    // Their problems are kept apart so that each is reported under the file it came from.
    const ParaLimitsFromFile limits = para_limits_from_ini(limits_path ? limits_ini : ini, &limit_problems);
    print_problems(path, problems);
    print_problems(limits_path ? limits_path : path, limit_problems);

    int outside = 0;
    bool any_limit = false;
    for (int i = 0; i < PARA_FIELD_COUNT; ++i) {
        const ParaField& f = para_fields[i];
        // Fields without any limit are skipped. any_limit records that at least one limit exists,
        // even when that item is missing from the checked file.
        if (!limits.has_lower[i] && !limits.has_upper[i]) continue;
        any_limit = true;
        // A missing item is never counted as outside its limits.
        if (!para_field_in_ini(ini, f)) continue;
        const int32_t v = para_get(record, f);
        const char* side = nullptr;
        int32_t bound = 0;
        // The lower bound is tested first, so a value is reported on one side at most.
        if (limits.has_lower[i] && v < para_get(limits.lower, f)) {
            side = "below Min. value";
            bound = para_get(limits.lower, f);
        } else if (limits.has_upper[i] && v > para_get(limits.upper, f)) {
            side = "above Max. value";
            bound = para_get(limits.upper, f);
        }
        if (!side) continue;
        ++outside;
        std::printf("%s: [%s] %s = %d %s %d\n", path, printable(para_field_section(f)).c_str(),
                    std::string(para_field_item(f)).c_str(), v, side, bound);
    }
    // Having no limits at all is only a warning and does not change the exit status.
    if (!any_limit)
        std::fprintf(stderr, "%s: no limits to check against\n", limits_path ? limits_path : path);
    return outside == 0 && problems.empty() && limit_problems.empty() ? 0 : EXIT_FINDINGS;
}

} // namespace

int main(int argc, char** argv) {
    // Argument counts must match exactly. "--limits" is accepted only as the third argument,
    // followed by exactly one path; anything else prints the usage.
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "show" && argc == 3) return show(argv[2]);
    if (command == "diff" && argc == 4) return diff(argv[2], argv[3]);
    if (command == "check" && argc == 3) return check(argv[2], nullptr);
    if (command == "check" && argc == 5 && std::strcmp(argv[3], "--limits") == 0)
        return check(argv[2], argv[4]);
    return usage();
}
