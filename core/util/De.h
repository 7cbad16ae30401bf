#pragma once

#include "engine/base/Format.h"
#include "engine/base/Log.h"

// Quick log line for anything printable.
struct De {
    template <class T>
    static void L(const T& value) {
        nh::Log::Info(nh::Str(value));
    }
};
