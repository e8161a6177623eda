/*
 * Converts the parameter record to and from INI sections by walking the field table para_fields in
 * its order. Value and boolean fields map to one item each, while condition fields are split into
 * one boolean item per kept bit, chosen per condition kind by bit_list, plus a combination text
 * for kinds 6 and 7. Reading goes through read_items: para_from_ini runs it on a working copy and
 * commits that copy only when no present item failed, whereas para_from_ini_partly writes straight
 * into the caller's record. Both directions call section_done whenever the walk reaches a field of
 * a different section, and once more at the end.
 */
#include "parameters/para_file.h"

#include "parameters/conditions.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// ---- condition bits ----------------------------------------------------------------------

enum class BitTable { Reg0Stat, Reg0Evnt, Reg1Stat, Reg1Evnt, Reg2Stat, Reg2Evnt };

// One run of bits taken from one stored condition word and named from one of six name tables. The
// run always starts at bit 0, so a bits value of 10 covers bits 0 to 9.
struct BitGroup {
    BitTable table;
    int word; // word of the stored condition
    int bits; // bits 0 .. bits-1
};

// groups has room for six runs, but only the first count of them are used; the lists below use 2,
// 3, 4 or 6.
struct BitList {
    BitGroup groups[6];
    int count;
    bool combine; // ends with "Combine conditions by:" (word 6)
};

// Maps a table tag and a bit index to the name used both as the INI item and as display text.
// Every caller passes a bit below its group's bits count. The empty return only covers a tag
// outside the enum.
const char* bit_name(BitTable table, int bit) {
    switch (table) {
    case BitTable::Reg0Stat:
        return reg0_bitstr_stat[bit];
    case BitTable::Reg0Evnt:
        return reg0_bitstr_evnt[bit];
    case BitTable::Reg1Stat:
        return reg1_bitstr_stat[bit];
    case BitTable::Reg1Evnt:
        return reg1_bitstr_evnt[bit];
    case BitTable::Reg2Stat:
        return reg2_bitstr_stat[bit];
    case BitTable::Reg2Evnt:
        return reg2_bitstr_evnt[bit];
    }
    return "";
}

// The bits each condition kind keeps in a file, in file order. Kind 9 would add the
// output bits, which no field of this unit uses; it keeps what kind 8 keeps.
const BitList* bit_list(int kind) {
    using T = BitTable;
    // The word indexes refer to the words read from the field. Kinds 0, 1 and 8/9 use event bits
    // only. Kind 8 differs from kind 0 only in taking 14 bits of word 0 instead of 8.
    static const BitList k0{{{T::Reg0Evnt, 0, 8}, {T::Reg1Evnt, 1, 8}}, 2, false};
    static const BitList k1{{{T::Reg0Evnt, 0, 8}, {T::Reg1Evnt, 1, 8}, {T::Reg2Evnt, 2, 10}}, 3, false};
    static const BitList k8{{{T::Reg0Evnt, 0, 14}, {T::Reg1Evnt, 1, 8}}, 2, false};
    // Kinds 6 and 7 take status bits from words 0 to 2 and event bits from words 3 to 5, and they
    // set combine so that word 6 carries the combination. Kind 6 leaves out the Reg2 pair.
    static const BitList k6{
        {{T::Reg0Stat, 0, 8}, {T::Reg1Stat, 1, 8}, {T::Reg0Evnt, 3, 8}, {T::Reg1Evnt, 4, 8}}, 4, true};
    static const BitList k7{{{T::Reg0Stat, 0, 8},
                             {T::Reg1Stat, 1, 8},
                             {T::Reg0Evnt, 3, 8},
                             {T::Reg1Evnt, 4, 8},
                             {T::Reg2Stat, 2, 10},
                             {T::Reg2Evnt, 5, 10}},
                            6,
                            true};
    // Any other kind gives null. Every caller checks for null and then writes, reads or shows
    // nothing for the field.
    switch (kind) {
    case 0:
        return &k0;
    case 1:
        return &k1;
    case 8:
    case 9:
        return &k8;
    case 6:
        return &k6;
    case 7:
        return &k7;
    default:
        return nullptr;
    }
}

// Word values 1 to 3 select their own name. Any other value, 0 included, shows as bitcomb[0], so
// an out-of-range word is written with the same text as 0.
const char* combination_name(uint16_t word6) {
    return word6 >= 1 && word6 <= 3 ? bitcomb[word6] : bitcomb[0];
}

// Inverse of combination_name for words 1 to 3, compared with ini_name_equal. Any unmatched text
// becomes 0, so a file written from word 9 reads back as 0, not 9.
uint16_t combination_word(std::string_view text) {
    text = text.substr(0, 16); // longer texts are not any of the names
    for (uint16_t w = 1; w <= 3; ++w)
        if (ini_name_equal(text, bitcomb[w])) return w;
    return 0;
}

// ---- helpers -----------------------------------------------------------------------------

// The field table's fixed texts as views, bounded by their arrays.
template <std::size_t N> std::string_view sv(const char (&text)[N]) {
    // strnlen stops at the first NUL or at N. A table text that fills its whole array without a
    // terminator still gives a view of exactly N characters.
    return std::string_view(text, strnlen(text, N));
}

// Records the item's text exactly as the file holds it, or an empty text when the item is absent.
// A null list makes this a no-op, so callers need not check for one.
void add_problem(std::vector<ParaFileProblem>* problems, std::string_view section, std::string_view item,
                 const IniDocument& ini, const char* reason) {
    if (!problems) return;
    const std::string* raw = ini.raw(section, item);
    problems->push_back({std::string(section), std::string(item), raw ? *raw : std::string(), reason});
}

// Reads a boolean item: True/False (Yes/No, 1/0), or any integer (non-zero is 1).
IniGet read_bool(const IniDocument& ini, std::string_view section, std::string_view item, bool& out) {
    // A recognised boolean word, or Missing, is returned as it is. Only Invalid falls through to
    // the integer attempt: "2" then gives true and "0" gives false.
    const IniGet g = ini.get_bool(section, item, out);
    if (g != IniGet::Invalid) return g;
    long long v = 0;
    if (ini.get_int(section, item, v) != IniGet::Found) return IniGet::Invalid;
    out = v != 0;
    return IniGet::Found;
}

// A number for a field of that width: 16-bit fields take -32768..65535 (a word written
// either way), 32-bit fields the signed or unsigned 32-bit range. Beyond that the value
// is refused rather than silently cut to its low bits.
bool fits(long long v, int width) {
    // For a 32-bit field, -1 and 4294967295 both pass, while 4294967296 is refused.
    if (width == 4) return v >= INT32_MIN && v <= static_cast<long long>(UINT32_MAX);
    // Any width other than 4 is treated as one word: 65535 and -32768 pass, while 65536 and -32769
    // are refused.
    return v >= INT16_MIN && v <= UINT16_MAX;
}

// Returns Missing without a report, Invalid with a problem recorded, or Found with out set. out is
// left untouched unless the result is Found.
IniGet read_number(const IniDocument& ini, std::string_view section, std::string_view item, int width,
                   int32_t& out, std::vector<ParaFileProblem>* problems) {
    long long v = 0;
    const IniGet g = ini.get_int(section, item, v);
    if (g == IniGet::Missing) return g;
    if (g == IniGet::Invalid) {
        add_problem(problems, section, item, ini, "not an integer");
        return g;
    }
    if (!fits(v, width)) {
        add_problem(problems, section, item, ini, width == 4 ? "beyond 32 bits" : "beyond 16 bits");
        return IniGet::Invalid;
    }
    // The cast goes through unsigned, so values above INT32_MAX wrap: 4294967295 becomes -1, and
    // 65535 stays 65535. para_set then keeps only the low 16 bits for word fields.
    out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
    return IniGet::Found;
}

// Copies the field's width/2 words from its offset into words, for example 3 words for a 6-byte
// field or 7 for a 14-byte one.
void read_cond_words(const ParaRecord& r, const ParaField& f, uint16_t* words) {
    for (int i = 0; i < f.width / 2; ++i) words[i] = para_word(r, f.offset + 2 * i);
}

void write_cond_words(ParaRecord& r, const ParaField& f, const uint16_t* words) {
    for (int i = 0; i < f.width / 2; ++i) para_set_word(r, f.offset + 2 * i, words[i]);
}

// Only these two kinds get Max./Min. items, both when writing and in para_limits_from_ini.
bool has_limits(ItemKind k) {
    return k == ItemKind::ValueLimits || k == ItemKind::ValueLimitsOption;
}

} // namespace

// ---- conditions --------------------------------------------------------------------------

void cond2inifile(const uint16_t* words, int kind, IniDocument& ini, std::string_view section) {
    // Every kept bit is written, set or clear, so a written section always lists the full bit set
    // of its kind. Word 6 is written only for kinds whose list has combine.
    const BitList* list = bit_list(kind);
    if (!list) return;
    for (int g = 0; g < list->count; ++g) {
        const BitGroup& group = list->groups[g];
        for (int bit = 0; bit < group.bits; ++bit)
            ini.put_bool(section, bit_name(group.table, bit), (words[group.word] >> bit) & 1u);
    }
    if (list->combine) ini.put_string(section, PARA_ITEM_COMBINE, combination_name(words[6]));
}

int inifile2cond(uint16_t* words, int kind, const IniDocument& ini, std::string_view section,
                 std::vector<ParaFileProblem>* problems) {
    const BitList* list = bit_list(kind);
    // A missing section or an unknown kind counts as success and leaves words untouched.
    if (!list || !ini.has_section(section)) return 0;
    // Only the words the kind owns are copied in and out, so words beyond the field's length are
    // never read or written.
    const int n = kind == 6 || kind == 7 ? COND_WORDS : EVENT_COND_WORDS;
    // Changes go to a local copy, so the caller's words stay unchanged when any item fails.
    uint16_t work[COND_WORDS] = {};
    for (int i = 0; i < n; ++i) work[i] = words[i];
    bool ok = true;
    // Every item is examined even after a failure, so problems lists all the bad items of the
    // section, not only the first one.
    for (int g = 0; g < list->count; ++g) {
        const BitGroup& group = list->groups[g];
        for (int bit = 0; bit < group.bits; ++bit) {
            const char* name = bit_name(group.table, bit);
            bool on = false;
            const IniGet got = read_bool(ini, section, name, on);
            if (got == IniGet::Invalid) {
                add_problem(problems, section, name, ini, "not a boolean");
                ok = false;
            } else if (got == IniGet::Found) {
                // For example, bit 3 present as True ORs 0x0008 into its word, and present as
                // False clears it. An absent item leaves the bit as it was read.
                const auto mask = static_cast<uint16_t>(1u << bit);
                work[group.word] = on ? (work[group.word] | mask) : (work[group.word] & ~mask);
            }
        }
    }
    if (list->combine) {
        std::string text;
        // Any result other than Missing, including text that matches no name, replaces word 6 with
        // the value combination_word returns.
        if (ini.get_string(section, PARA_ITEM_COMBINE, text) != IniGet::Missing)
            work[6] = combination_word(text);
        // A section without the item keeps word 6: a file from an editor or template that
        // lists only bits must not turn an AND condition into an OR one.
    }
    // On failure the copy is dropped whole, so a valid combination item in the same section is not
    // applied either.
    if (!ok) return -1;
    for (int i = 0; i < n; ++i) words[i] = work[i];
    return 0;
}

void enlist_evalmode_to_inifile(IniDocument& ini, std::string_view section) {
    for (int n = 0; n < PARA_MODE_NAMES; ++n) {
        // The tag is built from the index, so the n-th tag is paired with eval_modes_options[n].
        const std::string tag = "Option " + std::to_string(n) + ":";
        ini.put_string(section, tag, eval_modes_options[n]);
    }
}

// ---- the whole set -----------------------------------------------------------------------

void para_to_ini(IniDocument& ini, const ParaRecord& record, const ParaRecord* upper, const ParaRecord* lower,
                 void (*section_done)(void*), void* context) {
    // open_section holds the section of the previous written field. section_done fires each time a
    // field's section differs from it, so fields of one section must be adjacent in the table to
    // get a single call.
    std::string_view open_section;
    for (const ParaField& f : para_fields) {
        // Fields of kind None produce no item and do not count toward a change of section.
        if (f.kind == ItemKind::None) continue;
        if (!open_section.empty() && open_section != sv(f.section) && section_done) section_done(context);
        open_section = sv(f.section);
        switch (f.kind) {
        case ItemKind::Value:
        case ItemKind::ValueLimits:
        case ItemKind::ValueLimitsOption:
        case ItemKind::ValueModes:
            // Every value item is written as the number para_get returns: unsigned words as 0 to
            // 65535, signed words and 32-bit fields as signed values.
            ini.put_int(sv(f.section), sv(f.item), para_get(record, f));
            if (has_limits(f.kind)) {
                // Each limit item takes the same field from its limit copy. When no copy is given,
                // that item is simply left out.
                if (upper) ini.put_int(sv(f.section), PARA_ITEM_MAX, para_get(*upper, f));
                if (lower) ini.put_int(sv(f.section), PARA_ITEM_MIN, para_get(*lower, f));
            }
            if (f.kind == ItemKind::ValueLimitsOption)
                ini.put_string(sv(f.section), PARA_ITEM_OPTION, PARA_TIMER_OPTION_TEXT);
            if (f.kind == ItemKind::ValueModes) enlist_evalmode_to_inifile(ini, sv(f.section));
            break;
        case ItemKind::Boolean:
            ini.put_bool(sv(f.section), sv(f.item), para_get(record, f) != 0);
            break;
        case ItemKind::Condition: {
            uint16_t words[COND_WORDS] = {};
            read_cond_words(record, f, words);
            cond2inifile(words, f.cond_kind, ini, sv(f.section));
            break;
        }
        case ItemKind::None:
            break;
        }
    }
    // Closing call for the last open section. A table holding only None fields makes no call at
    // all.
    if (!open_section.empty() && section_done) section_done(context);
}

namespace {

// Takes every readable item into record; false when any present item could not be taken.
bool read_items(const IniDocument& ini, ParaRecord& work, std::vector<ParaFileProblem>* problems,
                void (*section_done)(void*), void* context) {
    // ok gathers failures while the walk goes on, so every bad item in every section gets
    // reported.
    bool ok = true;
    std::string_view open_section;
    for (const ParaField& f : para_fields) {
        if (f.kind == ItemKind::None) continue;
        if (!open_section.empty() && open_section != sv(f.section) && section_done) section_done(context);
        open_section = sv(f.section);
        switch (f.kind) {
        case ItemKind::Value:
        case ItemKind::ValueLimits:
        case ItemKind::ValueLimitsOption:
        case ItemKind::ValueModes: {
            int32_t v = 0;
            // Missing leaves the field as it was. Invalid has already been reported by
            // read_number.
            const IniGet g = read_number(ini, sv(f.section), sv(f.item), f.width, v, problems);
            if (g == IniGet::Found) para_set(work, f, v);
            if (g == IniGet::Invalid) ok = false;
            break;
        }
        case ItemKind::Boolean: {
            bool on = false;
            const IniGet g = read_bool(ini, sv(f.section), sv(f.item), on);
            if (g == IniGet::Found) para_set(work, f, on ? 1 : 0);
            if (g == IniGet::Invalid) {
                add_problem(problems, sv(f.section), sv(f.item), ini, "not a boolean");
                ok = false;
            }
            break;
        }
        case ItemKind::Condition: {
            uint16_t words[COND_WORDS] = {};
            // Starts from the field's current words in work, so bits whose items are absent keep
            // their values.
            read_cond_words(work, f, words);
            if (inifile2cond(words, f.cond_kind, ini, sv(f.section), problems) == 0)
                write_cond_words(work, f, words);
            else
                ok = false;
            break;
        }
        case ItemKind::None:
            break;
        }
    }
    if (!open_section.empty() && section_done) section_done(context);
    return ok;
}

} // namespace

// Works on a copy, so the caller's record changes only when every present item was taken.
// section_done still fires during a read that then fails.
int para_from_ini(const IniDocument& ini, ParaRecord& record, std::vector<ParaFileProblem>* problems,
                  void (*section_done)(void*), void* context) {
    ParaRecord work = record;
    if (!read_items(ini, work, problems, section_done, context)) return -1;
    record = work;
    return 0;
}

bool para_from_ini_partly(const IniDocument& ini, ParaRecord& record,
                          std::vector<ParaFileProblem>* problems) {
    // There is no copy here: readable items land in record even when the result is false, and
    // section_done is never called.
    return read_items(ini, record, problems, nullptr, nullptr);
}

// ---- for the command-line tool -------------------------------------------------------------

std::string_view para_field_name(const ParaField& field) {
    return sv(field.name);
}
std::string_view para_field_section(const ParaField& field) {
    return sv(field.section);
}
std::string_view para_field_item(const ParaField& field) {
    return sv(field.item);
}

ParaLimitsFromFile para_limits_from_ini(const IniDocument& ini, std::vector<ParaFileProblem>* problems) {
    ParaLimitsFromFile limits;
    // Each field's flags go to its table index i. A bad limit item is reported and only leaves
    // that flag false. v is reused between the reads, but read_number sets it only on Found.
    for (int i = 0; i < PARA_FIELD_COUNT; ++i) {
        const ParaField& f = para_fields[i];
        if (!has_limits(f.kind)) continue;
        int32_t v = 0;
        if (read_number(ini, sv(f.section), PARA_ITEM_MAX, f.width, v, problems) == IniGet::Found) {
            para_set(limits.upper, f, v);
            limits.has_upper[i] = true;
        }
        if (read_number(ini, sv(f.section), PARA_ITEM_MIN, f.width, v, problems) == IniGet::Found) {
            para_set(limits.lower, f, v);
            limits.has_lower[i] = true;
        }
    }
    return limits;
}

// A non-condition field counts as present when its single item exists, whatever its text. A
// condition counts as present when its combination item (kinds 6 and 7) or any one of its bit
// items exists.
bool para_field_in_ini(const IniDocument& ini, const ParaField& field) {
    if (field.kind == ItemKind::None) return false;
    if (field.kind != ItemKind::Condition) return ini.raw(sv(field.section), sv(field.item)) != nullptr;
    const BitList* list = bit_list(field.cond_kind);
    if (!list) return false;
    if (list->combine && ini.raw(sv(field.section), PARA_ITEM_COMBINE)) return true;
    for (int g = 0; g < list->count; ++g)
        for (int bit = 0; bit < list->groups[g].bits; ++bit)
            if (ini.raw(sv(field.section), bit_name(list->groups[g].table, bit))) return true;
    return false;
}

std::string para_field_text(const ParaRecord& record, const ParaField& field) {
    // Booleans show True or False and conditions list their set kept bits. Every value kind falls
    // to the default, the number as para_get returns it.
    switch (field.kind) {
    case ItemKind::Boolean:
        return para_get(record, field) != 0 ? "True" : "False";
    case ItemKind::Condition: {
        uint16_t words[COND_WORDS] = {};
        read_cond_words(record, field, words);
        const BitList* list = bit_list(field.cond_kind);
        std::string text;
        if (!list) return text;
        for (int g = 0; g < list->count; ++g) {
            const BitGroup& group = list->groups[g];
            for (int bit = 0; bit < group.bits; ++bit) {
                // Set bits outside the kind's list are not shown.
                if (!((words[group.word] >> bit) & 1u)) continue;
                if (!text.empty()) text += ", ";
                text += bit_name(group.table, bit);
            }
        }
        // For example, a kind 6 field with no kept bit set and word 6 equal to 1 reads "none
        // combined by " followed by bitcomb[1].
        if (text.empty()) text = "none";
        if (list->combine) {
            text += " combined by ";
            text += combination_name(words[6]);
        }
        return text;
    }
    case ItemKind::None:
        return {};
    default:
        return std::to_string(para_get(record, field));
    }
}
