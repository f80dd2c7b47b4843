/*
 * Builds a JSON tree through the library's SAX callbacks, since the float callback also delivers
 * the number's source text. Value and container events go through Place, which attaches them to
 * the innermost open container, while a stack of pointers tracks the nesting. The finished tree is
 * moved out only when the whole parse succeeds.
 */
#include "data/CompletionJson.h"

#include <vector>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// Builds the value like the library's own reader, except for the integers it would read as floats.
class CompletionSax final : public nlohmann::json_sax<json> {
public:
    json root;

    bool null() override { return Add(json(nullptr)); }
    bool boolean(bool value) override { return Add(json(value)); }
    bool number_integer(number_integer_t value) override { return Add(json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return Add(json(value)); }
    bool number_float(number_float_t value, const string_t& text) override {
        // Integers that overflow 64 bits arrive in this callback too, so the text decides: 1e3
        // stays a float, 18446744073709551616 becomes an empty binary value.
        if (text.find_first_of(".eE") == string_t::npos) {
            return Add(json::binary({}));  // an integer beyond 64 bits
        }
        return Add(json(value));
    }
    bool string(string_t& value) override { return Add(json(std::move(value))); }
    bool binary(binary_t& value) override { return Add(json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return Open(json::object()); }
    bool key(string_t& value) override {
        m_Key = std::move(value);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(json::array()); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    // Places a value into the innermost open container (or as the root); returns where it went.
    json* Place(json value) {
        if (m_Open.empty()) {
            root = std::move(value);
            return &root;
        }
        json& parent = *m_Open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        // A repeated key finds the same slot, so the last value wins.
        json& slot = parent[m_Key];
        slot = std::move(value);
        return &slot;
    }
    bool Add(json value) {
        Place(std::move(value));
        return true;
    }
    bool Open(json container) {
        m_Open.push_back(Place(std::move(container)));
        return true;
    }
    bool Close() {
        m_Open.pop_back();
        return true;
    }

    // These pointers stay valid because a container gains no sibling until it is closed and
    // popped, so the array holding it cannot reallocate while it is open.
    std::vector<json*> m_Open;
    string_t m_Key;
};

}  // namespace

std::optional<nlohmann::json> ParseCompletionJson(std::string_view text) {
    CompletionSax sax;
    if (!json::sax_parse(text, &sax)) {
        return std::nullopt;
    }
    return std::move(sax.root);
}
