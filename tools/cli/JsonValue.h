#pragma once
// A strict JSON reader: Parse fails (returns false) on anything that is not one valid JSON
// value in valid UTF-8. Objects keep their key order. fixora-ttff reads campaigns' reports
// with it, and the tests check every program's JSON with it.
#include <string>
#include <utility>
#include <vector>

class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };

    static bool Parse(const std::string& text, JsonValue& value);

    // Declared here and made where JsonValue is complete: a member vector of pairs that hold
    // a JsonValue cannot be destroyed or copied inside the class itself (clang's libstdc++
    // check refuses it).
    JsonValue();
    JsonValue(const JsonValue&);
    JsonValue(JsonValue&&) noexcept;
    JsonValue& operator=(const JsonValue&);
    JsonValue& operator=(JsonValue&&) noexcept;
    ~JsonValue();

    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string; // UTF-8
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member named key (a Null value when there is none).
    const JsonValue& operator[](const std::string& key) const;
    std::vector<std::string> Keys() const;
};
