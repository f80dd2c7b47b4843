// The schema text of a protocol: records (".Name { field tag : type ... }") and messages
// ("name tag { request ... response ... }"), in the sproto schema language restricted to the types
// the game uses: integer, boolean, string, a record, and lists of integers or of records.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace protogen {

class SchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FieldKind { Integer, Boolean, String, Record, IntegerList, RecordList };

struct Field {
    std::string name;
    std::int64_t tag = 0;
    FieldKind kind = FieldKind::Integer;
    std::string record;  // the record type of Record and RecordList
};

struct Type {
    std::string name;
    std::vector<Field> fields;  // schema order, ascending tags

    // Fields plus one slot for every run of tags skipped below the highest tag.
    std::uint32_t MaxFieldCount() const;
};

// One side of a message: a body written inline, a record used whole, or none.
struct Body {
    std::optional<Type> inlineType;
    std::string recordName;
    bool Present() const { return inlineType.has_value() || !recordName.empty(); }
};

struct Message {
    std::string name;
    std::int64_t tag = 0;
    Body request;
    Body response;
    // A holder class names the message when one of its bodies is written inline.
    bool HasHolder() const { return request.inlineType.has_value() || response.inlineType.has_value(); }
};

struct Schema {
    std::vector<Type> records;
    std::vector<Message> messages;
    const Type* FindRecord(const std::string& name) const;
};

// Parses and checks a schema text; `origin` names it in errors ("lobby.sproto:12: ...").
Schema ParseSchema(const std::string& text, const std::string& origin);

}  // namespace protogen
