#include "Emit.h"

#include <algorithm>
#include <sstream>

namespace protogen {
namespace {

std::string Capitalised(const std::string& name) {
    std::string out = name;
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

// "errno" is a macro of the C library: its accessors are Errno() / SetErrno(v).
bool IsErrno(const Field& f) {
    return f.name == "errno" && f.tag == 0 && f.kind == FieldKind::Integer;
}

std::string Getter(const Field& f) {
    return IsErrno(f) ? "Errno" : f.name;
}
std::string Member(const Field& f) {
    return "m_" + f.name;
}

class Writer {
public:
    Writer(const Schema& schema, const Names& names) : m_Schema(schema), m_Names(names) {}

    std::string Qualified(const std::string& record) const { return "::" + m_Names.ns + "::" + record; }

    std::string CppType(const Field& f) const {
        switch (f.kind) {
            case FieldKind::Integer:
                return "std::int64_t";
            case FieldKind::Boolean:
                return "bool";
            case FieldKind::String:
                return "std::string";
            case FieldKind::Record:
                return "std::shared_ptr<" + Qualified(f.record) + ">";
            case FieldKind::IntegerList:
                return "std::shared_ptr<::platform::sproto::IntegerList>";
            case FieldKind::RecordList:
                return "std::shared_ptr<::platform::sproto::RecordList<" + Qualified(f.record) + ">>";
        }
        return {};
    }
    static bool ByValue(const Field& f) {
        return f.kind == FieldKind::Integer || f.kind == FieldKind::Boolean;
    }
    static std::string Initial(const Field& f) {
        if (f.kind == FieldKind::Integer)
            return " = 0";
        if (f.kind == FieldKind::Boolean)
            return " = false";
        return "";
    }

    // The class declaration; `indent` nests it in a holder.
    void Declare(std::ostringstream& h, const Type& type, const std::string& cls,
                 const std::string& indent) const {
        const std::string in = indent + "    ";
        h << indent << "class " << cls << " final : public ::platform::sproto::SprotoTypeBase {\n";
        h << indent << "public:\n";
        h << in << "static constexpr std::uint32_t max_field_count = " << type.MaxFieldCount() << ";\n\n";
        h << in << cls << "() = default;\n";
        h << in << "// Decodes one unpacked body at once; throws ::platform::sproto::CodecError.\n";
        h << in << "explicit " << cls << "(std::span<const std::uint8_t> bytes) { init(bytes, 0); }\n\n";
        for (std::size_t i = 0; i < type.fields.size(); ++i) {
            const Field& f = type.fields[i];
            const std::string t = CppType(f);
            const std::string bit = std::to_string(i);
            if (IsErrno(f)) {
                h << in << "std::int64_t Errno() const override { return " << Member(f) << "; }\n";
                h << in << "void SetErrno(std::int64_t value) override {\n"
                  << in << "    SetBit(" << bit << ");\n"
                  << in << "    " << Member(f) << " = value;\n"
                  << in << "}\n";
            } else if (ByValue(f)) {
                h << in << t << " " << Getter(f) << "() const { return " << Member(f) << "; }\n";
                h << in << "void Set" << Capitalised(f.name) << "(" << t << " value) {\n"
                  << in << "    SetBit(" << bit << ");\n"
                  << in << "    " << Member(f) << " = value;\n"
                  << in << "}\n";
            } else {
                h << in << "const " << t << "& " << Getter(f) << "() const { return " << Member(f) << "; }\n";
                h << in << "void Set" << Capitalised(f.name) << "(" << t << " value) {\n"
                  << in << "    SetBit(" << bit << ");\n"
                  << in << "    " << Member(f) << " = std::move(value);\n"
                  << in << "}\n";
            }
            h << in << "bool Has" << Capitalised(f.name) << "() const { return HasBit(" << bit << "); }\n";
        }
        if (!type.fields.empty()) {
            h << "\n";
        }
        h << in << "using ::platform::sproto::SprotoTypeBase::encode;\n";
        h << in << "std::uint32_t encode(std::vector<std::uint8_t>& stream) const override;\n";
        h << in << "void decode(::platform::sproto::Decoder& reader) override;\n";
        if (!type.fields.empty()) {
            h << "\n" << indent << "private:\n";
            for (const Field& f : type.fields) {
                h << in << CppType(f) << " " << Member(f) << Initial(f) << ";\n";
            }
        }
        h << indent << "};\n";
    }

    void Define(std::ostringstream& c, const Type& type, const std::string& scope) const {
        c << "std::uint32_t " << scope << "::encode(std::vector<std::uint8_t>& stream) const {\n";
        c << "    ::platform::sproto::Encoder writer(stream, max_field_count);\n";
        for (std::size_t i = 0; i < type.fields.size(); ++i) {
            const Field& f = type.fields[i];
            const std::string tag = std::to_string(f.tag);
            const std::string m = Member(f);
            c << "    if (HasBit(" << i << ")) {\n        ";
            switch (f.kind) {
                case FieldKind::Integer:
                    c << "writer.WriteInteger(" << tag << ", " << m << ");";
                    break;
                case FieldKind::Boolean:
                    c << "writer.WriteBoolean(" << tag << ", " << m << ");";
                    break;
                case FieldKind::String:
                    c << "writer.WriteString(" << tag << ", " << m << ");";
                    break;
                case FieldKind::Record:
                    c << "writer.WriteRecord(" << tag << ", " << m << ".get());";
                    break;
                case FieldKind::IntegerList:
                    c << "writer.WriteIntegerList(" << tag << ", " << m << ".get());";
                    break;
                case FieldKind::RecordList:
                    c << "writer.WriteRecordList(" << tag << ", " << m << ".get());";
                    break;
            }
            c << "\n    }\n";
        }
        c << "    return writer.Close();\n}\n\n";
        c << "void " << scope << "::decode(::platform::sproto::Decoder& reader) {\n";
        c << "    for (std::int64_t tag = reader.NextTag(); tag >= 0; tag = reader.NextTag()) {\n";
        c << "        switch (tag) {\n";
        for (const Field& f : type.fields) {
            const std::string set = IsErrno(f) ? "SetErrno" : "Set" + Capitalised(f.name);
            c << "            case " << f.tag << ":\n                " << set << "(";
            switch (f.kind) {
                case FieldKind::Integer:
                    c << "reader.ReadInteger()";
                    break;
                case FieldKind::Boolean:
                    c << "reader.ReadBoolean()";
                    break;
                case FieldKind::String:
                    c << "reader.ReadString()";
                    break;
                case FieldKind::Record:
                    c << "reader.ReadRecord<" << Qualified(f.record) << ">()";
                    break;
                case FieldKind::IntegerList:
                    c << "reader.ReadIntegerList()";
                    break;
                case FieldKind::RecordList:
                    c << "reader.ReadRecordList<" << Qualified(f.record) << ">()";
                    break;
            }
            c << ");\n                break;\n";
        }
        c << "            default:\n                reader.Skip();\n                break;\n";
        c << "        }\n    }\n}\n\n";
    }

    std::string Banner() const {
        return "// Generated by protogen from " + m_Names.origin +
               ". Do not edit; change the schema instead.\n";
    }

    // The names of the schema's records and message holders, for headers that only hold or pass them
    // (the bodies nested in a holder are reached through the full header).
    std::string ForwardHeader() const {
        std::ostringstream h;
        h << Banner();
        h << "// Declarations of the record and message holder classes of " << m_Names.ns
          << ", without their\n// definitions (" << m_Names.includePrefix << m_Names.ns << ".h).\n";
        h << "#pragma once\n\n";
        h << "namespace " << m_Names.ns << " {\n\n";
        for (const Type& r : m_Schema.records) {
            h << "class " << r.name << ";\n";
        }
        for (const Message& m : m_Schema.messages) {
            if (m.HasHolder()) {
                h << "class " << m.name << ";\n";
            }
        }
        h << "\n}  // namespace " << m_Names.ns << "\n";
        return h.str();
    }

    std::string TypesHeader() const {
        std::ostringstream h;
        h << Banner();
        h << "//\n"
             "// One class per record and per message body, derived from SprotoTypeBase. For a field f:\n"
             "//   f()        the stored value (0, false, \"\" or null when never set or decoded);\n"
             "//   SetF(v)    stores v and sets f's presence bit, whatever v is;\n"
             "//   HasF()     the presence bit: the setter ran, or f was on the wire.\n"
             "// The field errno reads Errno() and writes SetErrno(v). Records and lists are shared: a\n"
             "// getter returns the stored std::shared_ptr, a setter stores the given one. Construction\n"
             "// from bytes decodes at once and throws ::platform::sproto::CodecError on malformed input.\n"
             "// A message holder (one class per message) nests its `request` / `response` bodies.\n"
             "// Thread: no lock; one thread at a time uses a message.\n";
        h << "#pragma once\n\n";
        h << "#include <cstddef>\n#include <cstdint>\n#include <memory>\n#include <span>\n#include <string>\n"
             "#include <utility>\n#include <vector>\n\n#include \"platform/sproto/SprotoTypeBase.h\"\n\n";
        h << "namespace " << m_Names.ns << " {\n\n";
        for (const Type& r : m_Schema.records) {
            h << "class " << r.name << ";\n";
        }
        h << "\n";
        std::size_t classes = m_Schema.records.size();
        std::size_t holders = 0;
        for (const Type& r : m_Schema.records) {
            Declare(h, r, r.name, "");
            h << "\n";
        }
        for (const Message& m : m_Schema.messages) {
            if (!m.HasHolder()) {
                continue;
            }
            ++holders;
            h << "// Message " << m.name << " (tag " << m.tag << ").\n";
            h << "class " << m.name << " {\npublic:\n";
            for (const auto& [side, body] :
                 {std::pair{"request", &m.request}, std::pair{"response", &m.response}}) {
                if (body->inlineType) {
                    ++classes;
                    Declare(h, *body->inlineType, side, "    ");
                } else if (!body->recordName.empty()) {
                    h << "    using " << side << " = " << Qualified(body->recordName) << ";\n";
                }
            }
            h << "};\n\n";
        }
        h << "// Body and record classes, and holder classes, of this schema.\n";
        h << "inline constexpr std::size_t kClassCount = " << classes << ";\n";
        h << "inline constexpr std::size_t kHolderCount = " << holders << ";\n\n";
        h << "}  // namespace " << m_Names.ns << "\n";
        return h.str();
    }

    std::string TypesSource() const {
        std::ostringstream c;
        c << Banner() << "#include \"" << m_Names.includePrefix << m_Names.ns << ".h\"\n\n";
        c << "namespace " << m_Names.ns << " {\n\n";
        for (const Type& r : m_Schema.records) {
            Define(c, r, r.name);
        }
        for (const Message& m : m_Schema.messages) {
            if (m.request.inlineType) {
                Define(c, *m.request.inlineType, m.name + "::request");
            }
            if (m.response.inlineType) {
                Define(c, *m.response.inlineType, m.name + "::response");
            }
        }
        c << "}  // namespace " << m_Names.ns << "\n";
        return c.str();
    }

    std::string BodyType(const Message& m, const Body& body, const char* side) const {
        if (body.inlineType) {
            return Qualified(m.name) + "::" + side;
        }
        return Qualified(body.recordName);
    }

    std::string TableHeader() const {
        std::ostringstream h;
        h << Banner() << "#pragma once\n\n#include <cstdint>\n#include <string_view>\n\n";
        h << "#include \"platform/sproto/ProtocolTable.h\"\n#include \"" << m_Names.includePrefix
          << m_Names.ns << ".h\"\n\n";
        h << "// The protocol table of " << m_Names.ns
          << ": tag to entry with its body factories. Built on\n"
             "// first use (thread-safe), immutable afterwards, readable from any thread; lives for the "
             "run.\n";
        h << "class " << m_Names.table << " final : public ::platform::sproto::ProtocolTable {\npublic:\n";
        h << "    static const " << m_Names.table << "& Instance();\n\n";
        for (const Message& m : m_Schema.messages) {
            h << "    struct " << m.name << " {\n";
            h << "        static constexpr std::int64_t Tag = " << m.tag << ";\n";
            h << "        static constexpr std::string_view Name = \"" << m.name << "\";\n";
            h << "        static constexpr bool HasRequest = " << (m.request.Present() ? "true" : "false")
              << ";\n";
            h << "        static constexpr bool HasResponse = " << (m.response.Present() ? "true" : "false")
              << ";\n";
            if (m.HasHolder()) {
                h << "        using Holder = " << Qualified(m.name) << ";\n";
            }
            if (m.request.Present()) {
                h << "        using Request = " << BodyType(m, m.request, "request") << ";\n";
            }
            if (m.response.Present()) {
                h << "        using Response = " << BodyType(m, m.response, "response") << ";\n";
            }
            h << "    };\n";
        }
        h << "\nprivate:\n    " << m_Names.table << "();\n};\n";
        return h.str();
    }

    std::string TableSource() const {
        std::ostringstream c;
        c << Banner() << "#include \"" << m_Names.includePrefix << m_Names.table << ".h\"\n\n";
        c << "const " << m_Names.table << "& " << m_Names.table << "::Instance() {\n";
        c << "    static const " << m_Names.table << " table;\n    return table;\n}\n\n";
        c << m_Names.table << "::" << m_Names.table << "() {\n";
        std::vector<const Message*> sorted;
        for (const Message& m : m_Schema.messages) {
            sorted.push_back(&m);
        }
        std::sort(sorted.begin(), sorted.end(),
                  [](const Message* a, const Message* b) { return a->name < b->name; });
        for (const Message* m : sorted) {
            c << "    Register({\"" << m->name << "\", " << m->tag << ", ";
            c << (m->request.Present()
                      ? "&::platform::sproto::MakeBody<" + BodyType(*m, m->request, "request") + ">"
                      : std::string("nullptr"));
            c << ", ";
            c << (m->response.Present()
                      ? "&::platform::sproto::MakeBody<" + BodyType(*m, m->response, "response") + ">"
                      : std::string("nullptr"));
            c << "});\n";
        }
        c << "}\n";
        return c.str();
    }

private:
    const Schema& m_Schema;
    const Names& m_Names;
};

}  // namespace

Output Emit(const Schema& schema, const Names& names) {
    Writer w(schema, names);
    return Output{w.TypesHeader(), w.TypesSource(), w.TableHeader(), w.TableSource(), w.ForwardHeader()};
}

}  // namespace protogen
