#pragma once
// The INI document: an in-memory list of sections and items in insertion order (never
// sorted), with its text form and atomic file writing. Core code: no Qt, no runtime layer.
//
// Text form as written: "[name]" per section, one "tag = value" line per item, an empty
// line after each section, CR LF line ends. Strings are written in double quotes with
// backslash escapes for '"', '\' and control characters; booleans as True/False;
// integers in decimal. A string longer than 80 characters is cut into pieces of at most
// 80 characters: the first stays on the item line, every further piece follows on a line
// of its own that starts with blanks and a quoted piece, so the text stays readable in
// an editor and the pieces join back into the value unchanged.
//
// Bytes are taken as Latin-1 and kept as they are. Names (sections and tags) that arrive
// in UTF-8 with characters of the Latin-1 range are turned into Latin-1 on reading, so
// "Scanrate (µs)" from a file saved by a UTF-8 editor finds the section written with the
// single byte 0xB5. Names are compared without regard to ASCII case.
//
// Reading is tolerant of blanks around names, "=" and values, of comment lines (';'),
// of LF or CR LF, and of an UTF-8 byte-order mark; it refuses text that is not INI text
// (NUL bytes, lines that are neither section, item, comment nor continuation, items
// before the first section).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class IniGet {
    Found,
    Missing, // no such section or item
    Invalid, // present, but not of the asked type (or out of its range)
};

struct IniError {
    int line = 0; // 1-based line of a syntax error; 0 when the file itself failed
    std::string message;
};

class IniDocument {
  public:
    // Lines of a string value longer than this continue on further lines.
    static constexpr std::size_t VALUE_LINE_LIMIT = 80;

    struct Item {
        std::string tag;
        std::string value; // raw text: strings with their quotes and escapes
    };
    struct Section {
        std::string name;
        std::vector<Item> items;
    };

    // ---- building ----
    // Each put adds the item at the end of its section (the section at the end of the
    // document when it is new); putting an existing tag again replaces its value in place.
    void put_string(std::string_view section, std::string_view tag, std::string_view value);
    void put_int(std::string_view section, std::string_view tag, long long value);
    void put_bool(std::string_view section, std::string_view tag, bool value);
    void put_raw(std::string_view section, std::string_view tag, std::string_view raw);
    void clear() { sections_.clear(); }

    // ---- looking up ----
    const std::vector<Section>& sections() const { return sections_; }
    const Section* section(std::string_view name) const;
    bool has_section(std::string_view name) const { return section(name) != nullptr; }
    // Number of items in the section, -1 when it does not exist.
    int item_count(std::string_view section) const;
    const std::string* raw(std::string_view section, std::string_view tag) const;

    // A string item gives its unquoted text; an unquoted value is taken as it stands.
    IniGet get_string(std::string_view section, std::string_view tag, std::string& out) const;
    // Decimal integers (a leading sign allowed); anything else, or a number beyond 64 bits,
    // is Invalid.
    IniGet get_int(std::string_view section, std::string_view tag, long long& out) const;
    // True/False in any case (also Yes/No, 1/0).
    IniGet get_bool(std::string_view section, std::string_view tag, bool& out) const;

    // ---- text and files ----
    std::string to_text() const;
    // Replaces the document by the parsed text. On a syntax error the document is left
    // empty and false is returned with the line and reason in `error`.
    bool parse(std::string_view text, IniError* error = nullptr);
    // Writes into a temporary file in the target's directory and renames it over the
    // target, so a failed write leaves the previous file as it was. 0 or -1.
    int write_file(const std::string& path, IniError* error = nullptr) const;
    // 0, -1 when the file cannot be read, -2 when it is not INI text (document left empty).
    int read_file(const std::string& path, IniError* error = nullptr);

    // Value texts as written.
    static std::string quote(std::string_view text);
    static bool unquote(std::string_view raw, std::string& out);

  private:
    Section& section_for_put(std::string_view name);
    std::vector<Section> sections_;
    mutable std::size_t last_section_ = 0; // lookups mostly walk the sections in order
};

// Case-insensitive (ASCII) equality of two names.
bool ini_name_equal(std::string_view a, std::string_view b);
// A name in UTF-8 whose characters all lie in the Latin-1 range, in Latin-1; any other
// text unchanged.
std::string ini_name_to_latin1(std::string_view name);
