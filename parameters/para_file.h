#pragma once
// The parameter set as INI sections: the parameter file, and the parameter sections of
// the settings file and of the hardware-information file. Driven by the record's field
// table (para_fields), in its order. Core code: no Qt, no runtime layer.
//
// Per field: "Value" (plus "Max. value" / "Min. value" from the limit copies that are
// given, plus the timer's "Option" text or the 22 evaluation-mode names), a boolean item,
// or a condition written bit by bit under the bit names. The reserved words are not in
// the file. Limit and "Option" items are written for the reader's eyes only; the program
// never reads them back into a record.

#include "parameters/para_record.h"
#include "toolbox/ini_document.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* PARA_ITEM_MAX = "Max. value";
inline constexpr const char* PARA_ITEM_MIN = "Min. value";
inline constexpr const char* PARA_ITEM_OPTION = "Option";
inline constexpr const char* PARA_TIMER_OPTION_TEXT = "0: timer deactivated, x: timer activated";
inline constexpr const char* PARA_ITEM_COMBINE = "Combine conditions by:";
inline constexpr int PARA_MODE_NAMES = 22;

// An item that is present but cannot be taken: not a number, beyond the field's range,
// not a boolean.
struct ParaFileProblem {
    std::string section;
    std::string item;
    std::string value; // as it stands in the file
    std::string reason;
};

// Adds the parameter sections of record to ini, in file order. upper / lower: limit copies
// or null (each written only when given). section_done, when given, is called once per
// section written (the progress indicator).
void para_to_ini(IniDocument& ini, const ParaRecord& record, const ParaRecord* upper, const ParaRecord* lower,
                 void (*section_done)(void* context) = nullptr, void* context = nullptr);

// Reads the parameter sections of ini into record: every item that is present sets its
// field, every missing one leaves the field as it was; unknown sections and items are
// ignored. When any present item cannot be taken, record is left entirely as it was, the
// problems are listed (when asked) and -1 is returned; otherwise 0.
int para_from_ini(const IniDocument& ini, ParaRecord& record,
                  std::vector<ParaFileProblem>* problems = nullptr,
                  void (*section_done)(void* context) = nullptr, void* context = nullptr);

// One condition section. kind: 0, 1, 6, 7, 8 or 9 (the bits each kind keeps); words: the
// field's 3 or 7 words. Reading starts from the words as they are and sets or clears each
// listed bit whose item is present; "Combine conditions by:" sets word 6 (AND 1, NOR 2,
// NAND 3, any other text 0) and, when the section lacks it, word 6 stays as it was.
// inifile2cond returns 0, or -1 (words unchanged) when an item is present but not a
// boolean; problems, when given, gets them.
void cond2inifile(const uint16_t* words, int kind, IniDocument& ini, std::string_view section);
int inifile2cond(uint16_t* words, int kind, const IniDocument& ini, std::string_view section,
                 std::vector<ParaFileProblem>* problems = nullptr);

// The 22 items "Option 0:" .. "Option 21:" with the evaluation-mode names.
void enlist_evalmode_to_inifile(IniDocument& ini, std::string_view section);

// ---- for the command-line tool -------------------------------------------------------------

// The field's texts as views bounded by their arrays.
std::string_view para_field_name(const ParaField& field);
std::string_view para_field_section(const ParaField& field);
std::string_view para_field_item(const ParaField& field);

// As para_from_ini, but every readable item is taken even when others cannot be; false
// when any present item could not be taken.
bool para_from_ini_partly(const IniDocument& ini, ParaRecord& record, std::vector<ParaFileProblem>* problems);

// A limit copy's value for every field whose section holds that limit item; has[i] tells
// which fields of para_fields had one. Unreadable limit items are listed in problems.
struct ParaLimitsFromFile {
    ParaRecord upper{};
    ParaRecord lower{};
    std::vector<bool> has_upper = std::vector<bool>(PARA_FIELD_COUNT, false);
    std::vector<bool> has_lower = std::vector<bool>(PARA_FIELD_COUNT, false);
};
ParaLimitsFromFile para_limits_from_ini(const IniDocument& ini,
                                        std::vector<ParaFileProblem>* problems = nullptr);

// Whether the file holds any item of the field (for a condition: any of its bit items or
// the combination).
bool para_field_in_ini(const IniDocument& ini, const ParaField& field);

// The field's value as a readable text: a number, "True"/"False", or for a condition the
// names of its set bits joined by ", " (the kept bits only) and, for kinds 6 and 7,
// " combined by OR" etc.; "none" when no kept bit is set.
std::string para_field_text(const ParaRecord& record, const ParaField& field);
