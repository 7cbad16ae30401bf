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
// the password with the file's own salt. A file keeps its salt (and so its key) from write to write;
// every write draws a new nonce.
namespace store_format {

constexpr uint16_t CurrentVersion = 1;
constexpr size_t HeaderSize = 56;
constexpr uint32_t DefaultIterations = 100000;

enum class DecodeStatus { Ok, Truncated, NotAStoreFile, Corrupt, NewerVersion, CannotDecrypt };

std::string_view StatusText(DecodeStatus status);

// The key of one encrypted file with the salt and round count it was derived with. Deriving costs
// about as much as a frame of play on purpose, so an open file derives it once and keeps it; the
// key is wiped when this goes.
class FileKey {
public:
    static constexpr size_t SaltSize = 16;
    static constexpr size_t KeySize = 32;

    FileKey() = default;
    ~FileKey();
    FileKey(const FileKey&) = delete;
    FileKey& operator=(const FileKey&) = delete;

    bool ready() const { return ready_; }
    // A fresh random salt for a new file; false when the system has no random bytes or the
    // derivation fails.
    bool DeriveFresh(const std::string& password, uint32_t iterations);
    bool Derive(const std::string& password, const unsigned char* salt, uint32_t iterations);
    void Forget();

    uint32_t iterations() const { return iterations_; }
    const unsigned char* salt() const { return salt_; }
    const unsigned char* key() const { return key_; }

private:
    bool ready_ = false;
    uint32_t iterations_ = 0;
    unsigned char salt_[SaltSize] = {};
    unsigned char key_[KeySize] = {};
};

// `key` null: a plain file; otherwise encrypted with that key and a fresh nonce. Returns false (with
// `error`) only when the system cannot supply random bytes or the cipher fails.
bool Encode(std::string_view json, const FileKey* key, std::string& out, std::string& error);
// The same with a key derived now from `password` (empty: a plain file) and a fresh salt.
bool Encode(std::string_view json, const std::string& password, std::string& out, std::string& error,
            uint32_t iterations = DefaultIterations);

// `password` empty: a plain file is expected; an encrypted one reads as CannotDecrypt, and so does a
// plain file when a password is given (an encrypted file must not be swapped for a plain one). When
// an encrypted file decodes and `keyOut` is given, it receives the file's key for later writes.
DecodeStatus Decode(std::string_view bytes, const std::string& password, std::string& json, FileKey* keyOut = nullptr);

} // namespace store_format
} // namespace nh
