/*
 * Converts between the page's JSON values and SQLite. bind_value maps each JSON type onto the
 * matching sqlite3_bind call for one parameter slot, and read_cell maps a result column's storage
 * class back to JSON. Booleans become 0 or 1 and bytes become a blob. An object or list is refused
 * with an invalid error that names the value by its 1-based $ position.
 */
#include "plugins/sql/values.h"

#include <cstdint>
#include <limits>

namespace quenlow::plugins::sql {

bridge::Result<void> bind_value(sqlite3* db, sqlite3_stmt* statement, int slot, const bridge::Json& value,
                                std::size_t position)
{
    using Type = bridge::Json::value_t;
    int rc = SQLITE_OK;
    switch (value.type()) {
    case Type::null:
        rc = sqlite3_bind_null(statement, slot);
        break;
    case Type::boolean:
        rc = sqlite3_bind_int(statement, slot, value.get<bool>() ? 1 : 0);
        break;
    case Type::number_integer:
        rc = sqlite3_bind_int64(statement, slot, value.get<std::int64_t>());
        break;
    case Type::number_unsigned: {
        // Values up to 2^63-1 bind as integers. Values of 2^63 and above bind as the nearest
        // double, so 18446744073709551615 becomes about 1.8e19 and loses its last digits.
        auto number = value.get<std::uint64_t>();
        // Past the 64-bit signed range SQLite itself would store a real.
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            rc = sqlite3_bind_int64(statement, slot, static_cast<std::int64_t>(number));
        else
            rc = sqlite3_bind_double(statement, slot, static_cast<double>(number));
        break;
    }
    case Type::number_float:
        rc = sqlite3_bind_double(statement, slot, value.get<double>());
        break;
    case Type::string: {
        const auto& text = value.get_ref<const std::string&>();
        // SQLITE_TRANSIENT makes SQLite copy the bytes before the call returns, so the binding
        // does not depend on the Json staying alive. The explicit length keeps any embedded NUL
        // bytes.
        rc = sqlite3_bind_text64(statement, slot, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case Type::binary: {
        const auto& bytes = value.get_binary();
        rc = sqlite3_bind_blob64(statement, slot, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    default:
        // position counts from 0, so the first value is named $1.
        return bridge::Error{"value $" + std::to_string(position + 1) + " is an object or a list; send it as JSON text",
                             bridge::ErrorKind::invalid};
    }
    // Every bind goes through this check, and the message is read from the connection that owns
    // the statement.
    if (rc != SQLITE_OK)
        return bridge::Error{sqlite3_errmsg(db)};
    return {};
}

bridge::Json read_cell(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The size is read after the text pointer, so it is the size of the text form just
        // returned.
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        return text ? std::string(text, size) : std::string();
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
        // sqlite3_column_blob returns null for a zero-length blob, so that case yields empty
        // bytes.
        return bridge::Json::binary(data ? bridge::Bytes(data, data + size) : bridge::Bytes());
    }
    default:
        // SQLITE_NULL cells come here and reach the page as null.
        return nullptr;
    }
}

}  // namespace quenlow::plugins::sql
