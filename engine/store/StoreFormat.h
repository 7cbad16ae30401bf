#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nh {

// The bytes of a key-value file on disk:
//   magic "NHKVSTOR" | version u16 | flags u16 | reserved u32 | body size u64 | SHA-256 of the body
// all little-endian, then the body. A plain body is the JSON document. An encrypted body is
//   PBKDF2 iterations u32 | salt (16) | nonce (12) | AES-256-GCM ciphertext of the JSON | tag (16)
// with the first 24 header bytes as additional authenticated data. The key is PBKDF2-HMAC-SHA-256 of
// the password with the file's own salt; every write draws a new salt and nonce.
namespace store_format {

constexpr uint16_t CurrentVersion = 1;
constexpr size_t HeaderSize = 56;
constexpr uint32_t DefaultIterations = 100000;

enum class DecodeStatus { Ok, Truncated, NotAStoreFile, Corrupt, NewerVersion, CannotDecrypt };

std::string_view StatusText(DecodeStatus status);

// `password` empty: a plain file. Returns false (with `error`) only when the system cannot supply
// random bytes or the cipher fails.
bool Encode(std::string_view json, const std::string& password, std::string& out, std::string& error,
            uint32_t iterations = DefaultIterations);

// `password` empty: a plain file is expected; an encrypted one reads as CannotDecrypt, and so does a
// plain file when a password is given (an encrypted file must not be swapped for a plain one).
DecodeStatus Decode(std::string_view bytes, const std::string& password, std::string& json);

} // namespace store_format
} // namespace nh
