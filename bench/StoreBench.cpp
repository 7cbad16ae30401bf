/*
 * Times saving, syncing, reopening and loading a KeyValueFile, plain and encrypted, at three key
 * counts. SaveAll and LoadAll pick each key's type from its index by the same arithmetic, so a
 * load asks for the type that was saved. Settings turns an encryption flag and a key count into
 * one fixed file, which lets a benchmark write the file, open it again and measure its size
 * without passing a path around. Benchmarks with the same flag and count share that file within a
 * process.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/KeyValueFile.h"

// A slot-sized key-value file: 2,000 keys (500 and 8,000 to show the growth), one in ten of them a
// list of 500 entries (floats, bools, 3D vectors or strings, in turn), the rest single values of the
// kinds saves use.
namespace nh::bench {
namespace {

constexpr int ListEvery = 10;
constexpr int ListLength = 500;

// The static is initialised on the first call, so the directory is created once and later calls
// return the same path. The process id in the name keeps two runs at the same time out of each
// other's files.
std::string Folder() {
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("nh-store-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return path.string();
    }();
    return folder;
}

// The name carries both arguments, such as BenchEncrypted2000, so no two combinations overwrite
// each other. Equal arguments give equal settings, which the reopening benchmarks and FileSize
// rely on.
FileSettings Settings(bool encrypted, int keyCount) {
    FileSettings settings;
    settings.name = (encrypted ? "BenchEncrypted" : "BenchPlain") + std::to_string(keyCount);
    settings.folder = Folder();
    if (encrypted) {
        settings.encryption = StoreEncryption::Aes256Gcm;
        settings.password = "bench_password_0123456";
    }
    return settings;
}

std::string Key(int i) { return "Key_" + std::to_string(i); }

// Must stay in step with LoadAll: a changed case here needs the same change there. With 500 keys
// it saves 50 lists, 25,000 entries in all, and 450 single values.
void SaveAll(KeyValueFile& file, int keyCount) {
    for (int i = 0; i < keyCount; ++i) {
        const std::string key = Key(i);
        if (i % ListEvery == 0) {
            // Dividing before the modulo lets the lists take all four types: key 10 gives 1
            // (bools), key 30 gives 3 (strings), key 40 gives 0 again. Taking i % 4 directly would
            // give only 0 and 2 for multiples of ten.
            switch ((i / ListEvery) % 4) {
            case 0: file.Save(key, std::vector<float>(ListLength, 0.1f * float(i))); break;
            case 1: file.Save(key, std::vector<bool>(ListLength, i % 3 == 0)); break;
            case 2: file.Save(key, std::vector<Vector3>(ListLength, Vector3{212.6f, 10.7f, float(i)})); break;
            default: file.Save(key, std::vector<std::string>(ListLength, "Document_" + key)); break;
            }
            continue;
        }
        // Multiples of ten have already left through the continue, so case 0 gets 5, 15, 25 and so
        // on.
        switch (i % 5) {
        case 0: file.Save(key, i); break;
        case 1: file.Save(key, 0.37f * float(i)); break;
        case 2: file.Save(key, i % 2 == 0); break;
        case 3: file.Save(key, Vector3{1.5f, float(i), -3.25f}); break;
        default: file.Save(key, "Value of " + key); break;
        }
    }
}

// The type of the default passed to Load selects what is read. Sizes and values are summed so that
// every load feeds the result, which callers hand to DoNotOptimize.
size_t LoadAll(const KeyValueFile& file, int keyCount) {
    size_t total = 0;
    for (int i = 0; i < keyCount; ++i) {
        const std::string key = Key(i);
        if (i % ListEvery == 0) {
            switch ((i / ListEvery) % 4) {
            case 0: total += file.Load(key, std::vector<float>{}).size(); break;
            case 1: total += file.Load(key, std::vector<bool>{}).size(); break;
            case 2: total += file.Load(key, std::vector<Vector3>{}).size(); break;
            default: total += file.Load(key, std::vector<std::string>{}).size(); break;
            }
            continue;
        }
        switch (i % 5) {
        case 0: total += size_t(file.Load(key, 0)); break;
        case 1: total += size_t(file.Load(key, 0.0f)); break;
        case 2: total += file.Load(key, false); break;
        case 3: total += size_t(file.Load(key, Vector3{}).y); break;
        default: total += file.Load(key, std::string()).size(); break;
        }
    }
    return total;
}

// The file object is gone when this returns, so the caller's next open starts from a fresh object.
void WriteFile(bool encrypted, int keyCount) {
    KeyValueFile file(Settings(encrypted, keyCount));
    SaveAll(file, keyCount);
    file.Sync();
}

// The file must already be on disk, because file_size throws for a missing path; callers sync
// first.
void FileSize(benchmark::State& state, bool encrypted, int keyCount) {
    state.counters["fileBytes"] = double(std::filesystem::file_size(Settings(encrypted, keyCount).FullPath()));
}

// Arguments: key count, then 1 for an encrypted file.
int Keys(const benchmark::State& state) { return int(state.range(0)); }
bool Encrypted(const benchmark::State& state) { return state.range(1) != 0; }

void BM_SaveAllKeys(benchmark::State& state) {
    Log::SetEnabled(false);
    const int keys = Keys(state);
    for (auto _ : state) {
        // Opening the file is part of the measured time here, while no explicit sync is.
        KeyValueFile file(Settings(false, keys));
        SaveAll(file, keys);
        benchmark::DoNotOptimize(file.KeyCount());
    }
}

void BM_Sync(benchmark::State& state) {
    Log::SetEnabled(false);
    const int keys = Keys(state);
    KeyValueFile file(Settings(Encrypted(state), keys));
    // Saving happens once, ahead of the loop, so only Sync is timed.
    SaveAll(file, keys);
    for (auto _ : state) benchmark::DoNotOptimize(file.Sync());
    FileSize(state, Encrypted(state), keys);
}

// What a checkpoint costs in play: every key saved again into the open slot, then one sync.
void BM_SaveAndSync(benchmark::State& state) {
    Log::SetEnabled(false);
    const int keys = Keys(state);
    KeyValueFile file(Settings(Encrypted(state), keys));
    // The file stays open across iterations, so from the second one on each save replaces an
    // existing key.
    for (auto _ : state) {
        SaveAll(file, keys);
        benchmark::DoNotOptimize(file.Sync());
    }
    FileSize(state, Encrypted(state), keys);
}

void BM_Reopen(benchmark::State& state) {
    Log::SetEnabled(false);
    const int keys = Keys(state);
    WriteFile(Encrypted(state), keys);
    for (auto _ : state) {
        KeyValueFile file(Settings(Encrypted(state), keys));
        benchmark::DoNotOptimize(file.KeyCount());
    }
    FileSize(state, Encrypted(state), keys);
}

void BM_LoadAllKeys(benchmark::State& state) {
    Log::SetEnabled(false);
    const int keys = Keys(state);
    WriteFile(false, keys);
    KeyValueFile file(Settings(false, keys));
    for (auto _ : state) benchmark::DoNotOptimize(LoadAll(file, keys));
}

// The whole round: save every key, sync, reopen from disk, load every key.
void BM_FullSaveAndLoad(benchmark::State& state) {
    Log::SetEnabled(false);
    const int keys = Keys(state);
    for (auto _ : state) {
        {
            // The inner scope destroys this object before the second one opens the same path.
            KeyValueFile file(Settings(Encrypted(state), keys));
            SaveAll(file, keys);
            file.Sync();
        }
        KeyValueFile file(Settings(Encrypted(state), keys));
        benchmark::DoNotOptimize(LoadAll(file, keys));
    }
    FileSize(state, Encrypted(state), keys);
}

// Three key counts with two encryption settings make six runs. The order in Args must match the
// range indexes read by Keys and Encrypted.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"keys", "encrypted"});
    for (int keys : {500, 2000, 8000})
        for (int encrypted : {0, 1}) b->Args({keys, encrypted});
    b->Unit(benchmark::kMillisecond);
}

// For benchmarks that pass false for encryption themselves; the constant 0 keeps their argument
// names in line with the others.
void PlainSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"keys", "encrypted"});
    for (int keys : {500, 2000, 8000}) b->Args({keys, 0});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_SaveAllKeys)->Apply(PlainSizes);
BENCHMARK(BM_Sync)->Apply(Sizes);
BENCHMARK(BM_SaveAndSync)->Apply(Sizes);
BENCHMARK(BM_Reopen)->Apply(Sizes);
BENCHMARK(BM_LoadAllKeys)->Apply(PlainSizes);
BENCHMARK(BM_FullSaveAndLoad)->Apply(Sizes);

} // namespace
} // namespace nh::bench
