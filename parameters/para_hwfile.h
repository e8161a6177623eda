#pragma once
// The hardware-information export of the connection panel (CMDB_EXPORT_HWFILE): the
// unit's parameter set, version text and 256 hardware words in one INI file.

#include "parameters/para_record.h"
#include "toolbox/ini_document.h"

#include <cstdint>

inline constexpr int HWINFO_WORDS = 256;
inline constexpr const char* HWFILE_TITLE = "Export harware info to file";

// The document: "GENERAL INFO" ("RIVEV VERSION:", "FIRMWARE VERSION:"), "HARDWARE INFO"
// ("DATA": the words as 4-digit hexadecimal numbers, one after the other), then the
// parameter sections of set without limits.
void hwfile_to_ini(IniDocument& ini, const char* program_title, const char* firmware_text,
                   const uint16_t (&hwinfo)[HWINFO_WORDS], const ParaRecord& set);

// Reads the set (into para_rd), the version text and the hardware words, asks for the file
// and writes it. Every outcome is shown in the status line.
int CC_CMDB_EXPORT_HWFILE(int panel, int control, int event, void* data, int d1, int d2);

void register_para_hwfile_callbacks(const char* program_title);
