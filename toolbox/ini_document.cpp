/*
 * Keeps an INI document as ordered sections of ordered items, each holding its value exactly as
 * written: strings quoted with escapes, integers in decimal, booleans as True or False. The put_
 * functions build that text, and put_raw replaces a matching item in place or appends a new one.
 * The get_ functions find the text by ASCII case-insensitive names, convert it, and tell Missing
 * from Invalid. to_text writes CRLF lines and splits long strings into quoted continuation lines,
 * which parse joins back; read_file and write_file move the text to and from disk, and write_file
 * replaces the file through a temporary file and a rename.
 */
#include "toolbox/ini_document.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view CRLF = "\r\n";
// Larger files are not settings or parameter files; refusing them keeps a wrong choice in
// a file pop-up from eating the memory.
constexpr std::size_t MAX_FILE_BYTES = 64u << 20;

// Only ASCII letters are lowered, so bytes above 0x7F compare exactly, whatever the locale.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Strips spaces and tabs at both ends and a trailing CR, so CRLF lines read the same as LF lines.
std::string_view trim(std::string_view s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

// Writes a byte as \xHH with upper-case digits, a form that unquote reads back.
void append_hex(std::string& out, unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Loops because write may take fewer bytes than asked; a call interrupted by a signal is repeated,
// and any other error returns false with errno left set.
bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The error pointer is optional; a caller that passes null only gets the return value.
void set_error(IniError* error, int line, std::string message) {
    if (error) {
        error->line = line;
        error->message = std::move(message);
    }
}

} // namespace

// Compares lengths first, then each byte with ASCII case folded.
bool ini_name_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// Converts a UTF-8 name to Latin-1 only when every non-ASCII character lies in U+0080..U+00FF.
// Otherwise the name comes back unchanged, so both Latin-1 names and names with wider characters
// pass through.
std::string ini_name_to_latin1(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    bool multibyte = false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            continue;
        }
        // Only two-byte sequences C2 xx / C3 xx encode U+0080..U+00FF.
        if ((c == 0xC2 || c == 0xC3) && i + 1 < name.size() &&
            (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) {
            const auto cont = static_cast<unsigned char>(name[i + 1]);
            // Takes the low two bits of the lead byte and six bits of the continuation byte: C2 B5
            // gives (2 << 6) | 0x35 = 0xB5, and C3 A9 gives 0xC0 | 0x29 = 0xE9.
            out += static_cast<char>(((c & 0x03) << 6) | (cont & 0x3F));
            ++i;
            multibyte = true;
            continue;
        }
        return std::string(name); // Latin-1 already, or characters beyond Latin-1
    }
    // A name that is pure ASCII comes back as it was.
    return multibyte ? out : std::string(name);
}

// ---- building ---------------------------------------------------------------------------

IniDocument::Section& IniDocument::section_for_put(std::string_view name) {
    // A linear search by case-insensitive name; a new section goes at the end, which keeps
    // sections in the order they were first put.
    for (auto& s : sections_)
        if (ini_name_equal(s.name, name)) return s;
    sections_.push_back(Section{std::string(name), {}});
    return sections_.back();
}

// An existing tag keeps its place and its first spelling, and only its value changes; a new tag is
// appended.
void IniDocument::put_raw(std::string_view section, std::string_view tag, std::string_view raw) {
    Section& s = section_for_put(section);
    for (auto& item : s.items) {
        if (ini_name_equal(item.tag, tag)) {
            item.value.assign(raw);
            return;
        }
    }
    s.items.push_back(Item{std::string(tag), std::string(raw)});
}

void IniDocument::put_string(std::string_view section, std::string_view tag, std::string_view value) {
    // Strings are stored quoted, so get_string can tell them from plain text by the leading quote.
    put_raw(section, tag, quote(value));
}

void IniDocument::put_int(std::string_view section, std::string_view tag, long long value) {
    // 24 bytes hold the longest long long, -9223372036854775808 (20 characters), so to_chars
    // cannot run out of room.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    put_raw(section, tag, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void IniDocument::put_bool(std::string_view section, std::string_view tag, bool value) {
    put_raw(section, tag, value ? "True" : "False");
}

// ---- looking up -------------------------------------------------------------------------

const IniDocument::Section* IniDocument::section(std::string_view name) const {
    // The search starts at the section found last, so repeated lookups in one section match at
    // once; with no sections the loop never runs, so the modulo never divides by zero.
    const std::size_t n = sections_.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (last_section_ + k) % n;
        if (ini_name_equal(sections_[i].name, name)) {
            last_section_ = i;
            return &sections_[i];
        }
    }
    return nullptr;
}

int IniDocument::item_count(std::string_view name) const {
    const Section* s = section(name);
    // -1 tells a missing section from an empty one.
    return s ? static_cast<int>(s->items.size()) : -1;
}

const std::string* IniDocument::raw(std::string_view section_name, std::string_view tag) const {
    const Section* s = section(section_name);
    if (!s) return nullptr;
    for (const auto& item : s->items)
        if (ini_name_equal(item.tag, tag)) return &item.value;
    return nullptr;
}

IniGet IniDocument::get_string(std::string_view section_name, std::string_view tag, std::string& out) const {
    const std::string* r = raw(section_name, tag);
    if (!r) return IniGet::Missing;
    // Only a value that starts with a quote is unquoted, and anything else is returned as written:
    // "open with no closing quote is Invalid, while a bare open is Found.
    if (!r->empty() && r->front() == '"') {
        if (!unquote(*r, out)) return IniGet::Invalid;
    } else {
        out = *r;
    }
    return IniGet::Found;
}

IniGet IniDocument::get_int(std::string_view section_name, std::string_view tag, long long& out) const {
    const std::string* r = raw(section_name, tag);
    if (!r) return IniGet::Missing;
    std::string_view text = *r;
    // from_chars refuses a leading '+', so the sign is dropped first; what is left of "" or "+" is
    // empty and therefore Invalid.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return IniGet::Invalid;
    long long v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    // An overflow gives result_out_of_range, and trailing text leaves ptr short of the end; both
    // make the value Invalid, as "12x" does when it stops at x.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return IniGet::Invalid;
    out = v;
    return IniGet::Found;
}

IniGet IniDocument::get_bool(std::string_view section_name, std::string_view tag, bool& out) const {
    const std::string* r = raw(section_name, tag);
    if (!r) return IniGet::Missing;
    // The words are compared with ASCII case folded, so TRUE, Yes and 1 all read as true.
    for (std::string_view t : {"true", "yes", "1"}) {
        if (ini_name_equal(*r, t)) {
            out = true;
            return IniGet::Found;
        }
    }
    for (std::string_view f : {"false", "no", "0"}) {
        if (ini_name_equal(*r, f)) {
            out = false;
            return IniGet::Found;
        }
    }
    return IniGet::Invalid;
}

// ---- value texts ------------------------------------------------------------------------

std::string IniDocument::quote(std::string_view text) {
    // Escapes the quote, backslash, CR, LF and tab by name and other control bytes and DEL as
    // \xHH, and copies bytes from 0x80 up unchanged; as a result a quoted value never contains a
    // raw line break.
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
                append_hex(out, c);
            else
                out += ch;
        }
    }
    out += '"';
    return out;
}

// Reverses quote: the text must start and end with a quote, and an unescaped quote inside makes it
// invalid.
bool IniDocument::unquote(std::string_view raw, std::string& out) {
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return false;
    out.clear();
    const std::size_t end = raw.size() - 1;
    for (std::size_t i = 1; i < end; ++i) {
        const char c = raw[i];
        if (c == '"') return false; // a quote inside must be escaped
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash just before the final quote would escape it, which leaves the value without
        // a closing quote.
        if (i + 1 >= end) return false; // the closing quote is escaped
        const char e = raw[++i];
        switch (e) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'x':
            // \x takes two hex digits that lie before the closing quote; without them, the
            // backslash and the x stay as plain text.
            if (i + 2 < end && hex_digit(raw[i + 1]) >= 0 && hex_digit(raw[i + 2]) >= 0) {
                out += static_cast<char>(hex_digit(raw[i + 1]) * 16 + hex_digit(raw[i + 2]));
                i += 2;
                break;
            }
            [[fallthrough]];
        default: // not an escape of ours: keep it as it stands (a hand-typed "C:\data")
            out += '\\';
            out += e;
        }
    }
    return true;
}

// ---- text form --------------------------------------------------------------------------

std::string IniDocument::to_text() const {
    // The size is estimated first so that out is reserved once; the extra eighth leaves room for
    // the quotes and indents that split strings add.
    std::string out;
    std::size_t size = 0;
    for (const auto& s : sections_) {
        size += s.name.size() + 4 + 2;
        for (const auto& item : s.items) size += item.tag.size() + item.value.size() + 8;
    }
    out.reserve(size + size / 8);
    std::string piece;
    for (const auto& s : sections_) {
        out += '[';
        out += s.name;
        out += ']';
        out += CRLF;
        for (const auto& item : s.items) {
            out += item.tag;
            out += " = ";
            std::string text;
            // Only a value that unquotes to more than VALUE_LINE_LIMIT characters is split; the
            // size check comes first because it is cheap, and a quoted form is always at least two
            // longer than its text.
            if (item.value.size() > VALUE_LINE_LIMIT + 2 && unquote(item.value, text) &&
                text.size() > VALUE_LINE_LIMIT) {
                // A long string: pieces of at most VALUE_LINE_LIMIT characters, each quoted,
                // the further ones indented under the first.
                const std::size_t indent = item.tag.size() + 3;
                // Continuation lines are indented by the tag length plus " = ", so they start
                // under the first quote; the tag DATA gives 7 spaces.
                for (std::size_t at = 0; at < text.size(); at += VALUE_LINE_LIMIT) {
                    if (at > 0) out.append(indent, ' ');
                    // Each piece is quoted on its own, so no escape is split across lines; the
                    // pieces follow each other with no empty line in between, which parse needs in
                    // order to join them.
                    out += quote(std::string_view(text).substr(at, VALUE_LINE_LIMIT));
                    out += CRLF;
                }
            } else {
                out += item.value;
                out += CRLF;
            }
        }
        // An empty line ends each section; parse also takes it as the end of any continuation.
        out += CRLF;
    }
    return out;
}

bool IniDocument::parse(std::string_view text, IniError* error) {
    // Parsing starts from an empty document, and fail clears it again, so refused text leaves no
    // partial content.
    sections_.clear();
    last_section_ = 0;
    if (text.find('\0') != std::string_view::npos) {
        set_error(error, 0, "binary data (NUL bytes)");
        return false;
    }
    // Drops a UTF-8 byte order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

    auto fail = [&](int line, const char* why) {
        sections_.clear();
        set_error(error, line, why);
        return false;
    };

    // current stays null until the first section line, and any item before that line is refused.
    Section* current = nullptr;
    Item* last_item = nullptr; // the item a continuation line belongs to
    std::string joined, piece;
    int line_no = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A last line with no '\n' ends at the end of the text; pos then moves past the size,
        // which ends the loop.
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        const std::string_view line = trim(text.substr(pos, nl - pos));
        pos = nl + 1;
        ++line_no;

        // An empty line ends any continuation, so a quoted line right after it is an error.
        if (line.empty()) {
            last_item = nullptr;
            continue;
        }
        if (line.front() == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return fail(line_no, "section line without ']'");
            // Section names are trimmed inside the brackets and turned into Latin-1 when they fit;
            // a name seen before reopens the earlier section.
            const std::string name = ini_name_to_latin1(trim(line.substr(1, line.size() - 2)));
            current = nullptr;
            for (auto& s : sections_)
                if (ini_name_equal(s.name, name)) current = &s;
            if (!current) {
                sections_.push_back(Section{name, {}});
                current = &sections_.back();
            }
            last_item = nullptr;
            continue;
        }
        if (line.front() == '"') {
            // A quoted line continues the previous item only when that value and the line are both
            // complete quoted strings; the joined text is quoted again so the value stays a single
            // quoted string, so "ab" then "cd" becomes "abcd".
            if (!last_item || !unquote(last_item->value, joined) || !unquote(line, piece))
                return fail(line_no, "line is neither section, item nor continuation");
            joined += piece;
            last_item->value = quote(joined);
            continue;
        }
        const std::size_t eq = line.find('=');
        // eq == 0 means the line has no tag, as in "= no tag".
        if (eq == std::string_view::npos || eq == 0)
            return fail(line_no, "line is neither section, item nor comment");
        if (!current) return fail(line_no, "item before the first section");
        const std::string tag = ini_name_to_latin1(trim(line.substr(0, eq)));
        // A tag made only of spaces is empty after trimming.
        if (tag.empty()) return fail(line_no, "item without a tag");
        const std::string_view value = trim(line.substr(eq + 1));
        last_item = nullptr;
        // Every item with the same tag gets the new value and keeps its place.
        for (auto& item : current->items) {
            if (ini_name_equal(item.tag, tag)) {
                last_item = &item; // a repeated tag: the last one counts
                item.value.assign(value);
            }
        }
        if (!last_item) {
            current->items.push_back(Item{tag, std::string(value)});
            last_item = &current->items.back();
        }
        // Only a value that is a complete quoted string can take continuation lines, so "A = 5"
        // followed by a quoted line is refused.
        if (!(value.size() >= 2 && value.front() == '"' && value.back() == '"')) last_item = nullptr;
    }
    // Reaching the end of the text is success, even when the text is empty.
    return true;
}

// ---- files ------------------------------------------------------------------------------

int IniDocument::write_file(const std::string& path, IniError* error) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    // An empty path names no file to write.
    if (target.empty()) {
        set_error(error, 0, "no file name");
        return -1;
    }
    // Write beside the file a link points to, so the link stays a link.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        // canonical follows the whole chain of links; if it fails, target stays the link path and
        // the link itself is replaced.
        const fs::path real = fs::canonical(target, ec);
        if (!ec) target = real;
    }
    fs::path dir = target.parent_path();
    // A bare file name refers to the current directory.
    if (dir.empty()) dir = ".";

    const std::string body = to_text();
    // The generator is seeded once per process; the random suffix makes a clash with an existing
    // file unlikely, and O_EXCL turns any clash into EEXIST and another try.
    static std::mt19937 rng{std::random_device{}()};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".tmp%06x", static_cast<unsigned>(rng() & 0xFFFFFF));
        // The temporary file sits in the target's directory, so the rename stays on one file
        // system and replaces the target in one step; the leading dot hides it from normal
        // listings.
        tmp = (dir / ("." + target.filename().string() + suffix)).string();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Up to 16 tries are made on name clashes; any other error stops the loop at once and
        // keeps errno for the message.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        set_error(error, 0,
                  std::string("cannot create a file in ") + dir.string() + ": " + std::strerror(errno));
        return -1;
    }
    struct stat st {};
    // The new file takes over the old file's mode, so replacing it keeps its permissions; a file
    // that did not exist before gets 0666 narrowed by the umask.
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);

    // fsync runs before the rename so that the new content is on disk before it replaces the old
    // file.
    bool ok = write_all(fd, body) && ::fsync(fd) == 0;
    // errno is saved here because close may change it.
    const int write_errno = errno;
    // close can report a delayed write error, so its result also decides success.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmp.c_str(), target.c_str()) == 0) return 0;
    // After a failed write the saved errno names the cause, and after a failed rename the errno
    // from rename does; the temporary file is then removed, so only the old file remains.
    const int saved = ok ? errno : write_errno;
    ::unlink(tmp.c_str());
    set_error(error, 0, std::string("cannot write ") + target.string() + ": " + std::strerror(saved));
    return -1;
}

// Returns 0 on success; -1 when the file cannot be opened or read or is not a regular file; and -2
// when it is too large or not INI text.
int IniDocument::read_file(const std::string& path, IniError* error) {
    // The document is cleared first, so every failure leaves it empty.
    sections_.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        set_error(error, 0, std::string("cannot open ") + path + ": " + std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        set_error(error, 0, path + " is not a file");
        return -1;
    }
    if (static_cast<std::size_t>(st.st_size) > MAX_FILE_BYTES) {
        ::close(fd);
        set_error(error, 0, path + " is too large for an INI file");
        return -2;
    }
    std::string text;
    // The buffer is sized from fstat, so a regular file is usually read in one pass.
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (true) {
        // When the buffer is full, 4096 more bytes let one more read find either more data or the
        // end of the file.
        if (got == text.size()) text.resize(text.size() + 4096); // the file grew meanwhile
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int saved = errno;
            ::close(fd);
            set_error(error, 0, std::string("cannot read ") + path + ": " + std::strerror(saved));
            return -1;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        // The size is checked during the read too, because a file that keeps growing can pass the
        // size fstat gave.
        if (got > MAX_FILE_BYTES) {
            ::close(fd);
            set_error(error, 0, path + " is too large for an INI file");
            return -2;
        }
    }
    ::close(fd);
    // Cuts the buffer to what was read, since the file may have shrunk or the last added block may
    // be only partly filled.
    text.resize(got);
    // A parse failure returns -2, the same code as an oversized file.
    return parse(text, error) ? 0 : -2;
}
