#pragma once
// Parameter files chosen by the operator: parameter_save2file and parameter_file2para with
// their file pop-ups, and the name of the last parameter file. They also add or take the
// parameter sections of an INI document that a caller has open (the settings file and
// the hardware-information file), without a pop-up.

#include "parameters/para_record.h"
#include "toolbox/file_paths.h"
#include "toolbox/ini_document.h"

inline constexpr const char* PARA_FILE_TITLE = "R-OPT-MOD7 Parameter File";
inline constexpr const char* PARA_FILE_PATTERN = "*.ini";

// The path of the parameter file last chosen, as chosen (its case kept).
extern char para_pathname[PATH_TEXT_SIZE];

// ini null: asks for the file (save pop-up), writes the sections of record with the limit
// copies that are given, returns 0, or -1 when the pop-up is cancelled or the file cannot
// be written (the previous file then stays as it was). ini given: only adds the sections
// to it and returns 0. One prog_bar step per section.
int parameter_save2file(IniDocument* ini, const ParaRecord* record, const ParaRecord* upper_limits,
                        const ParaRecord* lower_limits);

// ini null: asks for the file (load pop-up) and reads it; ini given: reads from it.
// Returns 0, or -1 when the pop-up is cancelled or the file cannot be read; a file that
// is not INI text or holds an item that cannot be taken shows "Error" / "Error while
// reading ini-file" first. On any failure record is left as it was.
int parameter_file2para(IniDocument* ini, ParaRecord* record);
