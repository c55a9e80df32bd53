#pragma once
// Reading a whole JSON array of records from a text.
#include <string>
#include <utility>
#include <vector>

#include "Engine/Platform/JsonRecord.h"

namespace zuv {

/// Reads a text holding a JSON array of records by wrapping it as the member "array".
class JsonHelper {
public:
    JsonHelper() = delete;

    template <class T>
    struct Wrapper {
        std::vector<T> array;
        ZUV_JSON_RECORD_FIELDS(Wrapper, array)
    };

    /// The records of the array; throws the reader's error when the text does not read.
    template <class T>
    static std::vector<T> FromJson(const std::string& json) {
        const std::string wrapped = "{ \"array\": " + json + "}";
        Wrapper<T> wrapper{};
        from_json(ParseJson(wrapped), wrapper);
        return std::move(wrapper.array);
    }
};

}  // namespace zuv
