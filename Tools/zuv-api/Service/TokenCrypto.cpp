/*
 * Makes random access tokens, checks their shape and hashes text, with one lower-case hex encoder
 * behind both tokens and digests; a failed OpenSSL call throws instead of returning a value.
 */
#include "Tools/zuv-api/Service/TokenCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace ZuvApi {

namespace {

constexpr size_t TOKEN_BYTES = 32;

std::string ToHex(const unsigned char* bytes, size_t count)
{
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        // High nibble first, so byte 0x3a becomes "3a".
        hex.push_back(DIGITS[bytes[i] >> 4]);
        hex.push_back(DIGITS[bytes[i] & 0x0f]);
    }
    return hex;
}

} // namespace

std::string NewAccessToken()
{
    std::array<unsigned char, TOKEN_BYTES> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("random source unavailable");
    }
    return ToHex(bytes.data(), bytes.size());
}

std::string Sha256Hex(std::string_view text)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return ToHex(digest.data(), length);
}

// Accepts exactly what NewAccessToken can produce: 64 characters, two per byte, in lower case, so
// "A" is refused.
bool IsWellFormedToken(std::string_view token)
{
    if (token.size() != TOKEN_BYTES * 2) {
        return false;
    }
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

bool SecretsEqual(std::string_view a, std::string_view b)
{
    // Hashing first gives both sides 64 characters, so CRYPTO_memcmp can take one length whatever
    // the inputs' sizes.
    const std::string hashA = Sha256Hex(a);
    const std::string hashB = Sha256Hex(b);
    return CRYPTO_memcmp(hashA.data(), hashB.data(), hashA.size()) == 0;
}

} // namespace ZuvApi
