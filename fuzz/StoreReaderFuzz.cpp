// Feeds arbitrary bytes to the key-value file reader as if they were a file on disk, then reads every
// key back as each kind of value. Nothing may crash, hang or leak; damaged input opens empty.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/KeyValueFile.h"
#include "engine/store/StoreFileSystem.h"
#include "engine/store/StoreFormat.h"

namespace {

// One file held in memory; moving it aside or replacing it changes nothing real.
class MemoryFile : public nh::StoreFileSystem {
public:
    explicit MemoryFile(std::string_view bytes) : bytes_(bytes) {}
    bool Exists(const std::string& path) override { return path.size() >= 4 && path.ends_with("Fuzz"); }
    bool ReadAll(const std::string&, std::string& out, std::string&) override {
        out.assign(bytes_);
        return true;
    }
    bool CreateAndFlush(const std::string&, std::string_view, std::string&) override { return true; }
    bool Rename(const std::string&, const std::string&, std::string&) override { return true; }
    bool Remove(const std::string&, std::string&) override { return true; }
    bool FlushFolder(const std::string&, std::string&) override { return true; }
    bool CreateFolders(const std::string&, std::string&) override { return true; }

private:
    std::string_view bytes_;
};

struct Probe {
    static constexpr std::string_view StoreTypeName = "Probe";
    static void StoreFields(auto& self, auto& fields) {
        fields("flag", self.flag);
        fields("count", self.count);
        fields("where", self.where);
        fields("names", self.names);
    }
    bool flag = false;
    int count = 0;
    nh::Vector3 where;
    std::vector<std::string> names;
};

void ReadEveryKey(const nh::KeyValueFile& file) {
    for (const std::string& key : file.GetKeys()) {
        (void)file.Load(key, false);
        (void)file.Load(key, 0);
        (void)file.Load<int8_t>(key, 0);
        (void)file.Load<int64_t>(key, 0);
        (void)file.Load(key, 0.0f);
        (void)file.Load(key, 0.0);
        (void)file.Load(key, std::string());
        (void)file.Load(key, nh::Vector3{});
        (void)file.Load(key, nh::Quaternion{});
        (void)file.Load(key, nh::Color{});
        (void)file.Load(key, std::vector<float>{});
        (void)file.Load(key, std::vector<bool>{});
        (void)file.Load(key, std::vector<std::vector<int>>{});
        (void)file.Load(key, std::map<std::string, std::vector<nh::Vector2>>{});
        (void)file.Load(key, Probe{});
        (void)file.Load(key, std::vector<Probe>{});
    }
}

// A file may ask for up to ten million key-derivation rounds, which is seconds of work by design;
// the fuzzer keeps to cheap ones so that it explores the format rather than waits.
bool CheapToDecrypt(std::string_view bytes) {
    constexpr size_t IterationsAt = nh::store_format::HeaderSize;
    if (bytes.size() < IterationsAt + 4) return true;
    uint32_t iterations = 0;
    for (int i = 0; i < 4; ++i) iterations |= uint32_t(uint8_t(bytes[IterationsAt + i])) << (8 * i);
    return iterations <= 2000;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nh::Log::SetEnabled(false);
    if (size == 0) return 0;
    // The first byte chooses how the rest is used: as a plain file, as an encrypted file, or as the
    // JSON document of a plain file whose header and checksum the harness supplies (the checksum
    // would otherwise hide the document and value readers from the fuzzer).
    const int mode = data[0] % 3;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string wrapped;
    if (mode == 2) {
        std::string error;
        nh::store_format::Encode(bytes, "", wrapped, error);
        bytes = wrapped;
    }
    const bool encrypted = mode == 1;
    if (encrypted && !CheapToDecrypt(bytes)) return 0;

    MemoryFile disk(bytes);
    nh::FileSettings settings;
    settings.name = "Fuzz";
    settings.folder = "/nonexistent";
    settings.fileSystem = &disk;
    if (encrypted) {
        settings.encryption = nh::StoreEncryption::Aes256Gcm;
        settings.password = "fuzz_password_012345678";
    }
    nh::KeyValueFile file(settings);
    ReadEveryKey(file);
    // Writing back what was read must work too.
    if (file.KeyCount() > 0) file.Sync();
    return 0;
}
