/*
 * Turns a schema text into a Schema, or throws SchemaError at the first problem found. ParseSchema
 * cuts the text into tokens that carry their line numbers, lets Parser consume them once from left
 * to right, and then runs Check on the result. Parser settles what a single type or message shows
 * by itself: syntax, ascending tags, repeated fields. Check covers names that would collide in the
 * generated C++ and references between records, which need the complete list of records and so
 * have to wait for the end of parsing.
 */
#include "Schema.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace protogen {
namespace {

struct Token {
    std::string text;
    int line = 0;
};

// A word is the longest run of letters, digits and underscores, so "12ab" is one token that later
// fails both as a number and as an identifier. A minus sign is not accepted, which rules out
// negative tags here. Errors carry only the line; ParseSchema puts the origin in front.
std::vector<Token> Tokenize(const std::string& text) {
    std::vector<Token> tokens;
    int line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            // Stops in front of the newline, so that the first branch still counts the line.
            while (i < text.size() && text[i] != '\n') {
                ++i;
            }
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t j = i;
            // isalnum is undefined for a negative char, hence the cast.
            while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) {
                ++j;
            }
            tokens.push_back({text.substr(i, j - i), line});
            i = j;
        } else if (c == '.' || c == '{' || c == '}' || c == ':' || c == '*') {
            tokens.push_back({std::string(1, c), line});
            ++i;
        } else {
            throw SchemaError(std::to_string(line) + ": unexpected character '" + std::string(1, c) + "'");
        }
    }
    return tokens;
}

bool IsIdentifier(const std::string& s) {
    return !s.empty() && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_') &&
           std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Names that cannot be C++ member functions.
const std::set<std::string>& Reserved() {
    // The last four words are ordinary identifiers, not keywords. ParseTypeBody refuses the whole
    // set for fields, CheckTypeName for records and messages. The comparison is case-sensitive, so
    // "Int" passes.
    static const std::set<std::string> words = {
        "alignas",  "alignof", "and",       "asm",    "auto",      "bool",     "break",    "case",
        "catch",    "char",    "class",     "const",  "constexpr", "continue", "decltype", "default",
        "delete",   "do",      "double",    "else",   "enum",      "explicit", "export",   "extern",
        "false",    "float",   "for",       "friend", "goto",      "if",       "inline",   "int",
        "long",     "mutable", "namespace", "new",    "noexcept",  "not",      "nullptr",  "operator",
        "or",       "private", "protected", "public", "register",  "return",   "short",    "signed",
        "sizeof",   "static",  "struct",    "switch", "template",  "this",     "throw",    "true",
        "try",      "typedef", "typename",  "union",  "unsigned",  "using",    "virtual",  "void",
        "volatile", "while",   "xor",       "encode", "decode",    "init",     "clear"};
    return words;
}

// Recursive descent without backtracking: m_At only moves forward, and a helper either consumes
// what it accepts or throws. It is not reset, so an instance serves one Parse call.
class Parser {
public:
    Parser(std::vector<Token> tokens, std::string origin)
        : m_Tokens(std::move(tokens)), m_Origin(std::move(origin)) {}

    // A dot opens a record and anything else has to be a message, so the two may be mixed freely.
    // An empty text gives an empty schema.
    Schema Parse() {
        Schema schema;
        while (!AtEnd()) {
            if (Peek() == ".") {
                Next();
                schema.records.push_back(ParseTypeBody(Identifier("record name")));
            } else {
                schema.messages.push_back(ParseMessage());
            }
        }
        return schema;
    }

private:
    bool AtEnd() const { return m_At >= m_Tokens.size(); }
    // Past the end this returns an empty string, which equals no token, so callers can compare
    // without testing AtEnd first. It is static because a reference to it is returned.
    const std::string& Peek() const {
        static const std::string end;
        return AtEnd() ? end : m_Tokens[m_At].text;
    }
    // The line reported is that of the next unread token, or of the last token once the input is
    // used up, or 0 if there were no tokens.
    [[noreturn]] void Fail(const std::string& what) const {
        const int line = AtEnd() ? (m_Tokens.empty() ? 0 : m_Tokens.back().line) : m_Tokens[m_At].line;
        throw SchemaError(m_Origin + ":" + std::to_string(line) + ": " + what);
    }
    std::string Next() {
        if (AtEnd()) {
            Fail("unexpected end of the schema");
        }
        return m_Tokens[m_At++].text;
    }
    void Expect(const std::string& text) {
        if (AtEnd()) {
            Fail("unexpected end of the schema");
        }
        if (Peek() != text) {
            Fail("expected '" + text + "', found '" + Peek() + "'");
        }
        Next();
    }
    std::string Identifier(const char* what) {
        if (AtEnd()) {
            Fail("unexpected end of the schema");
        }
        if (!IsIdentifier(Peek())) {
            Fail(std::string("expected a ") + what + ", found '" + Peek() + "'");
        }
        return Next();
    }
    // At most nine digits are accepted, so the value stays at or below 999999999 and stoll cannot
    // overflow. At the end of the input the text is empty and fails the first test.
    std::int64_t Number() {
        const std::string text = Peek();
        if (text.empty() ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            text.size() > 9) {
            Fail("expected a tag number, found '" + text + "'");
        }
        Next();
        return std::stoll(text);
    }

    // Serves records and inline bodies alike. For example, "hp 3 : *integer" gives the name hp,
    // tag 3 and kind IntegerList. A body without fields is accepted.
    Type ParseTypeBody(std::string name) {
        Type type;
        type.name = std::move(name);
        Expect("{");
        // If the closing brace is missing, the loop enters Identifier at the end of the input,
        // which throws, so it cannot spin.
        while (Peek() != "}") {
            Field field;
            field.name = Identifier("field name");
            if (Reserved().count(field.name)) {
                Fail("field name '" + field.name + "' is reserved");
            }
            field.tag = Number();
            Expect(":");
            const bool list = Peek() == "*";
            if (list) {
                Next();
            }
            const std::string word = Identifier("field type");
            if (word == "integer") {
                field.kind = list ? FieldKind::IntegerList : FieldKind::Integer;
            } else if (word == "boolean" || word == "string") {
                if (list) {
                    Fail("lists of " + word + " are not supported");
                }
                field.kind = word == "boolean" ? FieldKind::Boolean : FieldKind::String;
            } else {
                // Any other word is taken as a record name. The record may be declared further
                // down, so Check looks it up later.
                field.kind = list ? FieldKind::RecordList : FieldKind::Record;
                field.record = word;
            }
            // MaxFieldCount relies on strictly ascending tags. The first field may have any tag,
            // including 0.
            if (!type.fields.empty() && field.tag <= type.fields.back().tag) {
                Fail("field " + field.name + ": tag " + std::to_string(field.tag) +
                     " is not above the previous one");
            }
            for (const Field& other : type.fields) {
                if (other.name == field.name) {
                    Fail("field " + field.name + " declared twice");
                }
            }
            type.fields.push_back(std::move(field));
        }
        Expect("}");
        // This limits the number of fields, not the tags: two fields tagged 0 and 500 pass.
        if (type.fields.size() > 64) {
            Fail("type " + type.name + " has more than 64 fields");
        }
        return type;
    }

    // A brace opens a body written in place, whose type is named after the side. Any other word is
    // kept as a record name for Check to resolve.
    Body ParseBody(const std::string& side) {
        Body body;
        if (Peek() == "{") {
            body.inlineType = ParseTypeBody(side);
        } else {
            body.recordName = Identifier("record name");
        }
        return body;
    }

    Message ParseMessage() {
        Message message;
        message.name = Identifier("message name");
        message.tag = Number();
        Expect("{");
        while (Peek() != "}") {
            const std::string side = Identifier("'request' or 'response'");
            // Any word but "request" binds to the response here; the test below rejects a wrong
            // one before the body is used.
            Body& body = side == "request" ? message.request : message.response;
            if (side != "request" && side != "response") {
                Fail("expected 'request' or 'response', found '" + side + "'");
            }
            // An inline body without fields counts as present too, so a second one after it is
            // still caught.
            if (body.Present()) {
                Fail("message " + message.name + " has two " + side + " bodies");
            }
            body = ParseBody(side);
        }
        Expect("}");
        return message;
    }

    std::vector<Token> m_Tokens;
    std::string m_Origin;
    std::size_t m_At = 0;
};

// The name must not be empty; callers pass parsed identifiers. A leading underscore stays as it
// is.
std::string Capitalised(std::string name) {
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

// The members generated for a type's fields must be distinct and must not take the class's own
// name (a constructor) or a member every body has.
void CheckMembers(const Type& type, const std::string& owner, const std::string& origin) {
    // For an inline body type.name is the side, so a field called "request" is refused inside a
    // request body.
    std::map<std::string, std::string> taken{{type.name, "the class itself"},
                                             {"max_field_count", "a member of every body"}};
    for (const Field& field : type.fields) {
        // errno is a macro in the standard library, so the preprocessor would replace a member of
        // that name. Errno, SetErrno and HasErrno are used instead.
        const bool isErrno = field.name == "errno";
        const std::string base = isErrno ? "Errno" : field.name;
        // A field "id" takes id, SetId and HasId. A later field "Id" then clashes on SetId, and
        // one named "HasId" clashes on its own name.
        for (const std::string& member : {base, "Set" + Capitalised(base), "Has" + Capitalised(base)}) {
            // When the member is taken, emplace keeps the old entry and returns it, so the error
            // can name the earlier owner.
            const auto [at, fresh] = taken.emplace(member, "field " + field.name);
            if (!fresh) {
                throw SchemaError(origin + ": " + owner + "." + field.name + ": its member " + member +
                                  " clashes with " + at->second);
            }
        }
    }
}

// Names of records and messages become C++ class names.
void CheckTypeName(const std::string& name, const char* what, const std::string& origin) {
    if (Reserved().count(name) || name == "SprotoTypeBase") {
        throw SchemaError(origin + ": " + what + " name '" + name + "' is reserved");
    }
}

// Fields are resolved against the finished schema, so a record may refer to itself or to a later
// one. The record loop must fill `names` before the messages are compared with it.
void Check(const Schema& schema, const std::string& origin) {
    std::set<std::string> names;
    for (const Type& record : schema.records) {
        CheckTypeName(record.name, "record", origin);
        if (!names.insert(record.name).second) {
            throw SchemaError(origin + ": record " + record.name + " declared twice");
        }
        CheckMembers(record, record.name, origin);
    }
    auto checkType = [&](const Type& type, const std::string& owner) {
        for (const Field& field : type.fields) {
            if (!field.record.empty() && schema.FindRecord(field.record) == nullptr) {
                throw SchemaError(origin + ": " + owner + "." + field.name + ": unknown type " +
                                  field.record);
            }
        }
    };
    for (const Type& record : schema.records) {
        checkType(record, record.name);
    }
    std::set<std::int64_t> tags;
    std::set<std::string> messageNames;
    for (const Message& message : schema.messages) {
        // Unlike field tags, message tags may come in any order; they only have to be unique.
        if (!tags.insert(message.tag).second || !messageNames.insert(message.name).second) {
            throw SchemaError(origin + ": message " + message.name + " or its tag declared twice");
        }
        if (names.count(message.name)) {
            throw SchemaError(origin + ": message " + message.name + " has the name of a record");
        }
        // A message also names a holder of `request` / `response` and a table entry of these.
        static const std::set<std::string> entryMembers = {"request", "response",   "Tag",
                                                           "Name",    "HasRequest", "HasResponse",
                                                           "Holder",  "Request",    "Response"};
        CheckTypeName(message.name, "message", origin);
        if (entryMembers.count(message.name)) {
            throw SchemaError(origin + ": message name '" + message.name + "' is reserved");
        }
        // An absent body has neither an inline type nor a record name and passes, so a message may
        // lack one side or both. The fields of a named record were checked above.
        for (const Body* body : {&message.request, &message.response}) {
            if (body->inlineType) {
                checkType(*body->inlineType, message.name);
                CheckMembers(*body->inlineType, message.name, origin);
            } else if (!body->recordName.empty() && schema.FindRecord(body->recordName) == nullptr) {
                throw SchemaError(origin + ": message " + message.name + ": unknown type " +
                                  body->recordName);
            }
        }
    }
}

}  // namespace

// Tags 0, 1 and 5 give 4: three fields and one slot for the gap 2 to 4, however wide it is. A
// single field with tag 3 gives 2, as the gap below it counts too.
std::uint32_t Type::MaxFieldCount() const {
    std::uint32_t count = 0;
    // Starting at -1 means a first tag of 0 leaves no gap.
    std::int64_t previous = -1;
    for (const Field& field : fields) {
        if (field.tag > previous + 1) {
            ++count;
        }
        ++count;
        previous = field.tag;
    }
    return count;
}

// The pointer refers into `records` and is valid only while that vector is unchanged.
const Type* Schema::FindRecord(const std::string& name) const {
    for (const Type& record : records) {
        if (record.name == name) {
            return &record;
        }
    }
    return nullptr;
}

Schema ParseSchema(const std::string& text, const std::string& origin) {
    std::vector<Token> tokens;
    // Only the tokenizer's errors need the origin added. Parser and Check write it themselves, so
    // they stay outside the try; otherwise it would appear twice.
    try {
        tokens = Tokenize(text);
    } catch (const SchemaError& e) {
        throw SchemaError(origin + ":" + e.what());
    }
    Schema schema = Parser(std::move(tokens), origin).Parse();
    Check(schema, origin);
    return schema;
}

}  // namespace protogen
