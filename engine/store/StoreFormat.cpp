/*
 * Packs JSON text into the bytes of a key-value file and unpacks it again, with a digest over the
 * body and optional encryption. Encode lays down the header, appends the body, plain or through
 * Encrypt, and fills in the digest last, since it covers the finished body. Decode checks in the
 * opposite direction, from magic to sizes to digest, and only then spends time on a password
 * through Decrypt. FileKey links the two: Decrypt can leave the derived key in the caller's
 * FileKey, and later Encode calls reuse it without deriving again.
 */
#include "engine/store/StoreFormat.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstring>
#include <memory>

namespace nh::store_format {

namespace {

constexpr char Magic[8] = {'N', 'H', 'K', 'V', 'S', 'T', 'O', 'R'};
constexpr uint16_t FlagEncrypted = 1;
// The header up to the digest: 8 magic + 2 version + 2 flags + 4 reserved + 8 body size. The
// digest itself fills bytes 24 to 55.
constexpr size_t AadSize = 24;
constexpr size_t SaltSize = FileKey::SaltSize;
constexpr size_t NonceSize = 12;
constexpr size_t TagSize = 16;
// 4 + 16 + 12 = 32 bytes stand before the ciphertext, so with the tag encryption adds 48 bytes to
// the JSON.
constexpr size_t CryptoPrefix = 4 + SaltSize + NonceSize;
// A file may name its own iteration count so it can be raised later; a hostile file must not be able
// to stall the game with an absurd one.
constexpr uint32_t MinIterations = 1000;
constexpr uint32_t MaxIterations = 10000000;

void PutLE(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xff));
}

// Does no bounds check, so callers test the size first. The cast to uint8_t matters where char is
// signed: a byte such as 0xff would otherwise extend its sign into all the higher bits.
uint64_t GetLE(std::string_view in, size_t at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(uint8_t(in[at + i])) << (8 * i);
    return value;
}

std::array<unsigned char, 32> Sha256(std::string_view data) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
    return digest;
}

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

std::string Header(uint16_t flags, uint64_t bodySize) {
    std::string header(Magic, sizeof(Magic));
    PutLE(header, CurrentVersion, 2);
    PutLE(header, flags, 2);
    PutLE(header, 0, 4);
    PutLE(header, bodySize, 8);
    return header;
}

// Appends iterations | salt | nonce | ciphertext | tag to `out`.
bool Encrypt(std::string_view json, const FileKey& key, std::string_view aad, std::string& out, std::string& error) {
    // `aad` may view the start of `out`, as it does when Encode calls this, so `out` must already
    // have room for everything appended here; a reallocation would leave the view dangling.
    unsigned char nonce[NonceSize];
    if (RAND_bytes(nonce, sizeof(nonce)) != 1) {
        error = "no random bytes for the nonce";
        return false;
    }
    PutLE(out, key.iterations(), 4);
    out.append(reinterpret_cast<const char*>(key.salt()), SaltSize);
    out.append(reinterpret_cast<const char*>(nonce), NonceSize);
    const size_t cipherAt = out.size();
    out.resize(cipherAt + json.size() + TagSize);
    // Taken after the resize, so that no later growth moves the buffer under it.
    auto* cipherOut = reinterpret_cast<unsigned char*>(out.data() + cipherAt);
    CipherContext ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    // The order is fixed: choose the cipher, set the nonce length, then give key and nonce. An
    // update with a null output feeds the additional data, which must come before the text.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(NonceSize), nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.key(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                                int(aad.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), cipherOut, &length, reinterpret_cast<const unsigned char*>(json.data()),
                                int(json.size())) == 1;
    int finalLength = 0;
    // The tag exists only once the final call has run. GCM ciphertext is as long as its plaintext,
    // so the tag goes right after json.size() bytes.
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipherOut + length, &finalLength) == 1 &&
         EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(TagSize), cipherOut + json.size()) == 1;
    if (!ok) error = "encryption failed";
    return ok;
}

DecodeStatus Decrypt(std::string_view body, const std::string& password, std::string_view aad, std::string& json,
                     FileKey* keyOut) {
    // At least 32 + 16 = 48 bytes, or the ciphertext length computed below would wrap around.
    // Exactly 48 is an empty ciphertext.
    if (body.size() < CryptoPrefix + TagSize) return DecodeStatus::Corrupt;
    const auto iterations = uint32_t(GetLE(body, 0, 4));
    if (iterations < MinIterations || iterations > MaxIterations) return DecodeStatus::Corrupt;
    const auto* salt = reinterpret_cast<const unsigned char*>(body.data() + 4);
    const auto* nonce = salt + SaltSize;
    const std::string_view cipher = body.substr(CryptoPrefix, body.size() - CryptoPrefix - TagSize);
    // Copied because the OpenSSL control call takes a non-const pointer.
    unsigned char tag[TagSize];
    std::memcpy(tag, body.data() + body.size() - TagSize, TagSize);

    FileKey local;
    // With `keyOut` given, the key is derived straight into it, so whatever key it held before is
    // gone even if decryption then fails.
    FileKey& key = keyOut ? *keyOut : local;
    if (!key.Derive(password, salt, iterations)) return DecodeStatus::CannotDecrypt;
    CipherContext ctx(EVP_CIPHER_CTX_new());
    json.assign(cipher.size(), '\0');
    int length = 0;
    // The update writes plaintext into `json` before anything is verified; only the final call
    // below compares the tag. Until that succeeds, the text must not be used.
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(NonceSize), nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.key(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.data()),
                                int(aad.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(json.data()), &length,
                                reinterpret_cast<const unsigned char*>(cipher.data()), int(cipher.size())) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(TagSize), tag) == 1;
    int finalLength = 0;
    ok =
        ok && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(json.data()) + length, &finalLength) == 1;
    if (!ok) {
        // Wrong password and tampering look the same to GCM; either way nothing of the text is kept.
        OPENSSL_cleanse(json.data(), json.size());
        json.clear();
        // Otherwise the caller's FileKey would stay ready with a key that did not open the file.
        key.Forget();
        return DecodeStatus::CannotDecrypt;
    }
    return DecodeStatus::Ok;
}

} // namespace

std::string_view StatusText(DecodeStatus status) {
    switch (status) {
    case DecodeStatus::Ok: return "ok";
    case DecodeStatus::Truncated: return "truncated";
    case DecodeStatus::NotAStoreFile: return "not a key-value file";
    case DecodeStatus::Corrupt: return "corrupt";
    case DecodeStatus::NewerVersion: return "written by a newer version";
    case DecodeStatus::CannotDecrypt: return "cannot be decrypted";
    }
    return "unknown";
}

FileKey::~FileKey() { Forget(); }

bool FileKey::DeriveFresh(const std::string& password, uint32_t iterations) {
    unsigned char salt[SaltSize];
    // Returning here leaves an earlier key in place, still ready; from Derive onwards the old key
    // is lost.
    if (RAND_bytes(salt, sizeof(salt)) != 1) return false;
    return Derive(password, salt, iterations);
}

bool FileKey::Derive(const std::string& password, const unsigned char* salt, uint32_t iterations) {
    Forget();
    std::memcpy(salt_, salt, SaltSize);
    iterations_ = iterations;
    ready_ = PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt_, int(SaltSize), int(iterations),
                               EVP_sha256(), int(KeySize), key_) == 1;
    return ready_;
}

// Salt and iteration count stay, as both are stored unencrypted in the file. A plain memset could
// be optimised away just before destruction; OPENSSL_cleanse is not.
void FileKey::Forget() {
    OPENSSL_cleanse(key_, sizeof(key_));
    ready_ = false;
}

bool Encode(std::string_view json, const FileKey* key, std::string& out, std::string& error) {
    const uint16_t flags = key ? FlagEncrypted : 0;
    // For 100 bytes of JSON this is 100 plain or 32 + 100 + 16 = 148 encrypted, making a file of
    // 156 or 204 bytes.
    const uint64_t bodySize = key ? CryptoPrefix + json.size() + TagSize : json.size();
    // Assigned rather than replaced, so a buffer kept from the last write keeps its room.
    out.assign(Header(flags, bodySize));
    // Needed for more than speed: Encrypt gets a view into `out` while appending to it, and this
    // exact reservation keeps the buffer from moving.
    out.reserve(HeaderSize + bodySize);
    // The digest goes here once the body is known.
    out.append(HeaderSize - AadSize, '\0');
    if (!key) {
        out.append(json);
    } else if (!key->ready()) {
        error = "the file key was not derived";
        return false;
    } else if (!Encrypt(json, *key, std::string_view(out).substr(0, AadSize), out, error)) {
        return false;
    }
    // Taken over the ciphertext when encrypted, so Decode can tell a damaged body from a wrong
    // password without deriving a key.
    const auto digest = Sha256(std::string_view(out).substr(HeaderSize));
    std::memcpy(out.data() + AadSize, digest.data(), digest.size());
    return true;
}

bool Encode(std::string_view json, const std::string& password, std::string& out, std::string& error,
            uint32_t iterations) {
    if (password.empty()) return Encode(json, nullptr, out, error);
    FileKey key;
    if (!key.DeriveFresh(password, iterations)) {
        error = "no random bytes for the salt, or key derivation failed";
        return false;
    }
    return Encode(json, &key, out, error);
}

// `json` is empty after every result but Ok, and `bytes` must not view into it, since it is
// cleared first. `keyOut` is left untouched unless decoding gets as far as deriving a key.
DecodeStatus Decode(std::string_view bytes, const std::string& password, std::string& json, FileKey* keyOut) {
    json.clear();
    if (bytes.empty()) return DecodeStatus::Truncated;
    if (bytes.size() < sizeof(Magic)) {
        // A prefix of the magic is a file cut short; anything else is some other file.
        return std::memcmp(bytes.data(), Magic, bytes.size()) == 0 ? DecodeStatus::Truncated
                                                                   : DecodeStatus::NotAStoreFile;
    }
    if (std::memcmp(bytes.data(), Magic, sizeof(Magic)) != 0) return DecodeStatus::NotAStoreFile;
    if (bytes.size() < HeaderSize) return DecodeStatus::Truncated;
    const auto version = uint16_t(GetLE(bytes, 8, 2));
    const auto flags = uint16_t(GetLE(bytes, 10, 2));
    const uint64_t bodySize = GetLE(bytes, 16, 8);
    // Tested before flags and reserved bytes, so a later format that uses them is reported as
    // newer, not as corrupt.
    if (version > CurrentVersion) return DecodeStatus::NewerVersion;
    if (version == 0 || (flags & ~FlagEncrypted) != 0 || GetLE(bytes, 12, 4) != 0) return DecodeStatus::Corrupt;
    // Comparing with what remains avoids adding to a stored size that could overflow. With a
    // stored size of 100, a file of 120 bytes has 64 available and is truncated; one of 200 has
    // 144 and is corrupt.
    const uint64_t available = bytes.size() - HeaderSize;
    if (bodySize > available) return DecodeStatus::Truncated;
    if (bodySize < available) return DecodeStatus::Corrupt;
    const std::string_view body = bytes.substr(HeaderSize);
    const auto digest = Sha256(body);
    if (std::memcmp(digest.data(), bytes.data() + AadSize, digest.size()) != 0) return DecodeStatus::Corrupt;

    const bool encrypted = (flags & FlagEncrypted) != 0;
    if (encrypted != !password.empty()) return DecodeStatus::CannotDecrypt;
    if (!encrypted) {
        json.assign(body);
        return DecodeStatus::Ok;
    }
    // The header bytes are passed as read, so a version, flag or size that differs from what was
    // encrypted makes the tag check fail.
    return Decrypt(body, password, bytes.substr(0, AadSize), json, keyOut);
}

} // namespace nh::store_format
