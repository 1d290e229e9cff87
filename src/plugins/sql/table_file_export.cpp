/*
 * Turns the rows of a query into a file of INSERT OR REPLACE statements. export_table runs the
 * query through the connection's row callback and builds each statement into TableFile's buffer
 * with append_literal. The buffer is flushed to a file replacement whenever it passes
 * k_buffer_bytes. number_text and append_text spell the number and text literals, and text that is
 * not UTF-8 first goes through the bridge's JSON writer. The replacement is committed only after
 * the last row and a final flush, and only when at least one row came.
 */
#include "plugins/sql/table_file_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

#include "plugins/fs/fs_ops.h"

namespace quenlow::plugins::sql {

namespace {

// What goes to the file in one write.
constexpr std::size_t k_buffer_bytes = 1U << 20U;

// Whether `text` is well-formed UTF-8: no stray continuation byte, no
// overlong form, no surrogate, nothing past U+10FFFF.
bool is_utf8(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        std::size_t length = 0;
        // low and high bound the second byte only, and later bytes are always 0x80..0xBF.
        // Narrowing them for E0, ED, F0 and F4 rejects overlong forms, surrogates and code points
        // past U+10FFFF. For example, ED A0 80 fails because A0 is above 9F.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // Leads 80..C1 (continuation bytes and overlong two-byte starts) and F5..FF reach the else
        // branch and fail.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // Checked before the second byte is indexed, so a sequence cut off at the end of the text
        // fails instead of reading past it.
        if (at + length > text.size())
            return false;
        auto second = static_cast<unsigned char>(text[at + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t next = 2; next < length; ++next) {
            auto byte = static_cast<unsigned char>(text[at + next]);
            if (byte < 0x80 || byte > 0xBF)
                return false;
        }
        at += length;
    }
    return true;
}

// Text that is not UTF-8 reaches the page with each bad sequence replaced
// by U+FFFD, as the bridge's JSON writer replaces it; the file says the same.
std::string as_page_reads_it(std::string_view text)
{
    // With error_handler_t::replace the dump writes each invalid sequence as U+FFFD, and parsing
    // the dump back yields that repaired text as a plain string.
    std::string dumped = bridge::Json(std::string(text)).dump(-1, ' ', false, bridge::Json::error_handler_t::replace);
    return bridge::Json::parse(dumped).get<std::string>();
}

void append_quoted(std::string& out, std::string_view text)
{
    out.push_back('\'');
    std::size_t start = 0;
    // Each pass copies up to and including the next quote and then adds a second one, so it's
    // becomes 'it''s'. start moves past the quote so the next find begins after it.
    for (std::size_t quote = text.find('\''); quote != std::string_view::npos; quote = text.find('\'', start)) {
        out.append(text.substr(start, quote + 1 - start));
        out.push_back('\'');
        start = quote + 1;
    }
    out.append(text.substr(start));
    out.push_back('\'');
}

void append_text(std::string& out, std::string_view text)
{
    if (is_utf8(text))
        append_quoted(out, text);
    else
        append_quoted(out, as_page_reads_it(text));
}

// The columns as the query names them, joined by a comma and a space.
std::string column_list(sqlite3_stmt* statement)
{
    std::string list;
    int columns = sqlite3_column_count(statement);
    for (int column = 0; column < columns; ++column) {
        if (column > 0)
            list += ", ";
        list += sqlite3_column_name(statement, column);
    }
    return list;
}

// The file being written: opened at the first row, appended a buffer at a time.
class TableFile {
public:
    // Only reserves the buffer; no file is opened until the first flush.
    explicit TableFile(std::filesystem::path path) : m_path(std::move(path)) { m_buffer.reserve(k_buffer_bytes); }

    std::string& buffer() { return m_buffer; }

    bridge::Result<void> flush_when_full()
    {
        // Below k_buffer_bytes nothing is written, so the buffer can grow up to one row past the
        // limit before it goes out.
        return m_buffer.size() < k_buffer_bytes ? bridge::Result<void>{} : flush();
    }

    bridge::Result<void> commit()
    {
        // The rest of the buffer is written first, and a failed write returns before commit, so
        // the replacement is never committed.
        if (auto flushed = flush(); !flushed)
            return flushed;
        return m_file ? m_file->commit() : bridge::Result<void>{};
    }

private:
    bridge::Result<void> flush()
    {
        if (!m_file) {
            // The replacement is begun lazily here, so an export that never flushes never touches
            // the file at m_path.
            auto begun = fs_ops::FileReplacement::begin(m_path);
            if (!begun)
                return bridge::Error{begun.error()};
            m_file.emplace(std::move(*begun));
        }
        auto written = m_file->append(m_buffer);
        // The buffer is cleared even when append failed; that error goes back to the caller, which
        // stops the export.
        m_buffer.clear();
        return written;
    }

    std::filesystem::path m_path;
    std::string m_buffer;
    std::optional<fs_ops::FileReplacement> m_file;
};

}  // namespace

bool is_plain_name(std::string_view name)
{
    // Only ASCII letters and _ may start the name, while later characters may also be digits, so
    // 2x and the empty name fail and _2x passes.
    auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || !letter(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digit(c); });
}

std::string number_text(double value)
{
    // Also true for -0.0, so negative zero prints as 0 with no sign.
    if (value == 0)
        return "0";
    std::string sign = value < 0 ? "-" : "";
    // The shortest digits that read back as the same number, as d.ddde±x.
    std::array<char, 64> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::scientific);
    // to_chars fails only when the buffer is too small, and the cell is then written as NULL.
    if (error != std::errc())
        return "NULL";
    std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    auto e = scientific.find('e');
    // The mantissa digits without the point, e.g. 1.25 from 1.25e+02 becomes 125 once index 1 is
    // erased.
    std::string digits(scientific.substr(0, e));
    if (digits.size() > 1)
        digits.erase(1, 1);
    int exponent = 0;
    auto exponent_text = scientific.substr(e + 1);
    // from_chars does not accept a leading plus, so it is dropped, while a minus stays and parses
    // as negative.
    if (exponent_text.front() == '+')
        exponent_text.remove_prefix(1);
    std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

    // The number is 0.digits × 10^point.
    auto count = static_cast<int>(digits.size());
    // point is how many digits stand before the decimal point, e.g. 125 with exponent 2 gives
    // point 3.
    int point = exponent + 1;
    // Whole numbers are padded with zeros: 1500 is 1.5e+03, so digits is 15 and point is 4, which
    // gives 15 followed by 00.
    if (count <= point && point <= 21)
        return sign + digits + std::string(static_cast<std::size_t>(point - count), '0');
    // Digits that straddle the point are split there: 12.5 is 1.25e+01 with point 2, so it prints
    // as 12 . 5.
    if (0 < point && point <= 21)
        return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
               digits.substr(static_cast<std::size_t>(point));
    // Small fractions get 0. and -point zeros: 0.0015 is 1.5e-03 with point -2, and 1e-6 has point
    // -5 and prints as 0.000001.
    if (-6 < point && point <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    // Outside those ranges the exponent form is used, with a signed exponent and no leading zeros:
    // 1e21 has point 22 and prints as 1e+21, and 1.5e-7 prints as 1.5e-7.
    std::string mantissa = count == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
    int shown = point - 1;
    return sign + mantissa + "e" + (shown < 0 ? "-" : "+") + std::to_string(std::abs(shown));
}

void append_literal(std::string& out, sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        out += std::to_string(sqlite3_column_int64(statement, column));
        break;
    case SQLITE_FLOAT: {
        double value = sqlite3_column_double(statement, column);
        // Infinities and NaN have no literal here and become NULL, which keeps number_text to
        // finite input.
        out += std::isfinite(value) ? number_text(value) : "NULL";
        break;
    }
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        // A null text pointer is written as the empty literal ''.
        append_text(out, text ? std::string_view(text, size) : std::string_view());
        break;
    }
    // NULL cells and blobs both end up here.
    default:
        out += "NULL";
    }
}

bridge::Result<TableExport> export_table(Connection& connection, const std::string& query, const bridge::Json& values,
                                         std::string_view table, const std::filesystem::path& path)
{
    TableFile file(path);
    TableExport done;
    std::string head;
    std::optional<bridge::Error> write_failure;
    // The callback returns true to take the next row and false to stop the query.
    auto read = connection.each_row(query, values, [&](sqlite3_stmt* statement) {
        // The head is built from the first row's column names and reused for every later row of
        // the same query.
        if (head.empty())
            head = "INSERT OR REPLACE INTO " + std::string(table) + " (" + column_list(statement) + ") VALUES (";
        std::string& out = file.buffer();
        // A line feed goes only between statements, never after the last one.
        if (done.statements > 0)
            out.push_back('\n');
        out += head;
        int columns = sqlite3_column_count(statement);
        for (int column = 0; column < columns; ++column) {
            if (column > 0)
                out += ", ";
            append_literal(out, statement, column);
        }
        out += ");";
        ++done.statements;
        // The callback can only return a bool, so a flush failure is kept in write_failure and
        // reported after each_row returns.
        if (auto flushed = file.flush_when_full(); !flushed) {
            write_failure = bridge::Error{flushed.error()};
            return false;
        }
        return true;
    });
    // A write failure is returned before the read result is looked at, as a failed call and not in
    // unreadable.
    if (write_failure)
        return *write_failure;
    // A failed read is a success that carries the message in unreadable with no statements
    // counted, and the file is not committed.
    if (!read)
        return TableExport{0, read.error()};
    // With no rows nothing was flushed, so no replacement was begun and the file at path stays as
    // it was.
    if (done.statements == 0)
        return done;
    if (auto committed = file.commit(); !committed)
        return bridge::Error{committed.error()};
    return done;
}

}  // namespace quenlow::plugins::sql
