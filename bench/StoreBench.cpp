#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/store/KeyValueFile.h"

// A slot-sized key-value file: 2,000 keys, one in ten of them a list of 500 entries (floats, bools,
// 3D vectors or strings, in turn), the rest single values of the kinds saves use.
namespace nh::bench {
namespace {

constexpr int KeyCount = 2000;
constexpr int ListEvery = 10;
constexpr int ListLength = 500;

std::string Folder() {
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("nh-store-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

FileSettings Settings(bool encrypted) {
    FileSettings settings;
    settings.name = encrypted ? "BenchEncrypted" : "BenchPlain";
    settings.folder = Folder();
    if (encrypted) {
        settings.encryption = StoreEncryption::Aes256Gcm;
        settings.password = "bench_password_0123456";
    }
    return settings;
}

std::string Key(int i) { return "Key_" + std::to_string(i); }

void SaveAll(KeyValueFile& file) {
    for (int i = 0; i < KeyCount; ++i) {
        const std::string key = Key(i);
        if (i % ListEvery == 0) {
            switch ((i / ListEvery) % 4) {
            case 0: file.Save(key, std::vector<float>(ListLength, 0.1f * float(i))); break;
            case 1: file.Save(key, std::vector<bool>(ListLength, i % 3 == 0)); break;
            case 2: file.Save(key, std::vector<Vector3>(ListLength, Vector3{212.6f, 10.7f, float(i)})); break;
            default: file.Save(key, std::vector<std::string>(ListLength, "Document_" + key)); break;
            }
            continue;
        }
        switch (i % 5) {
        case 0: file.Save(key, i); break;
        case 1: file.Save(key, 0.37f * float(i)); break;
        case 2: file.Save(key, i % 2 == 0); break;
        case 3: file.Save(key, Vector3{1.5f, float(i), -3.25f}); break;
        default: file.Save(key, "Value of " + key); break;
        }
    }
}

size_t LoadAll(const KeyValueFile& file) {
    size_t total = 0;
    for (int i = 0; i < KeyCount; ++i) {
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

void WriteFile(bool encrypted) {
    KeyValueFile file(Settings(encrypted));
    SaveAll(file);
    file.Sync();
}

void FileSize(benchmark::State& state, bool encrypted) {
    state.counters["fileBytes"] = double(std::filesystem::file_size(Settings(encrypted).FullPath()));
}

void BM_SaveAllKeys(benchmark::State& state) {
    Log::SetEnabled(false);
    for (auto _ : state) {
        KeyValueFile file(Settings(false));
        SaveAll(file);
        benchmark::DoNotOptimize(file.KeyCount());
    }
}

void BM_Sync(benchmark::State& state) {
    Log::SetEnabled(false);
    const bool encrypted = state.range(0) != 0;
    KeyValueFile file(Settings(encrypted));
    SaveAll(file);
    for (auto _ : state) benchmark::DoNotOptimize(file.Sync());
    FileSize(state, encrypted);
}

void BM_Reopen(benchmark::State& state) {
    Log::SetEnabled(false);
    const bool encrypted = state.range(0) != 0;
    WriteFile(encrypted);
    for (auto _ : state) {
        KeyValueFile file(Settings(encrypted));
        benchmark::DoNotOptimize(file.KeyCount());
    }
    FileSize(state, encrypted);
}

void BM_LoadAllKeys(benchmark::State& state) {
    Log::SetEnabled(false);
    WriteFile(false);
    KeyValueFile file(Settings(false));
    for (auto _ : state) benchmark::DoNotOptimize(LoadAll(file));
}

// The whole round: save every key, sync, reopen from disk, load every key.
void BM_FullSaveAndLoad(benchmark::State& state) {
    Log::SetEnabled(false);
    const bool encrypted = state.range(0) != 0;
    for (auto _ : state) {
        {
            KeyValueFile file(Settings(encrypted));
            SaveAll(file);
            file.Sync();
        }
        KeyValueFile file(Settings(encrypted));
        benchmark::DoNotOptimize(LoadAll(file));
    }
    FileSize(state, encrypted);
}

BENCHMARK(BM_SaveAllKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sync)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reopen)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAllKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullSaveAndLoad)->Arg(0)->Arg(1)->ArgName("encrypted")->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nh::bench
