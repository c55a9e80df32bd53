#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ZuvApi {

// At most this many characters (code points), as many as the registration form takes.
inline constexpr size_t MAX_NICKNAME_CHARACTERS = 16;

// Why a user name (valid UTF-8) cannot be registered, as the error text of the answer;
// nullopt when it can. Control characters (NUL included), line and paragraph separators
// and the text-direction controls would let a name forge or reorder what others see.
std::optional<std::string> NicknameProblem(std::string_view name);

}  // namespace ZuvApi
