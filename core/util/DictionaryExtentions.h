#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

struct DictionaryExtentions {
    // A key at a shared-generator index among the keys, in the map's order. An empty map gives the key
    // type's default (logged).
    template <class Map>
    static typename Map::key_type RandomKey(const Map& map) {
        if (map.empty()) {
            nh::Log::Warning("RandomKey: the dictionary is empty");
            return typename Map::key_type{};
        }
        auto it = map.begin();
        std::advance(it, nh::Random::Range(0, static_cast<int>(map.size())));
        return it->first;
    }

    // An endless run of randomly chosen values from a copy of the map's values, taken at the first
    // draw, with a generator of its own seeded from the clock at that moment.
    template <class Map>
    class ValueSequence {
    public:
        using Value = typename Map::mapped_type;
        explicit ValueSequence(const Map& map) : map_(&map) {}

        // Values of an empty map draw as the default (logged).
        Value Next() {
            if (!started_) {
                for (const auto& entry : *map_) values_.push_back(entry.second);
                generator_.InitState(static_cast<uint32_t>(nh::WallClock::NowMilliseconds()));
                started_ = true;
            }
            if (values_.empty()) {
                nh::Log::Warning("RandomValues: the dictionary is empty");
                return Value{};
            }
            return values_[static_cast<size_t>(generator_.Range(0, static_cast<int>(values_.size())))];
        }

    private:
        const Map* map_;
        std::vector<Value> values_;
        nh::RandomGenerator generator_;
        bool started_ = false;
    };

    // The map must outlive the first draw; later draws use the copy.
    template <class Map>
    static ValueSequence<Map> RandomValues(const Map& map) {
        return ValueSequence<Map>(map);
    }
};
