/*
 * Checks that Observable tells its listeners about a new value only when it differs from the old
 * one.
 */
#include "core/toolkit/Observable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Watcher {
    int changes = 0;
    void OnChanged() { ++changes; }
};

TEST(ObservableTest, OnlyAChangedValueTellsTheListeners) {
    Observable<std::string> name("door");
    Watcher a, b;
    name.valueChanged.Add(&a, &Watcher::OnChanged);
    name.valueChanged.Add(&b, &Watcher::OnChanged);
    // Setting an equal value is silent.
    name.SetValue("door");
    EXPECT_EQ(a.changes, 0);
    name.SetValue("window");
    EXPECT_EQ(name.value(), "window");
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(b.changes, 1);
    // Only b is removed, so a alone counts the next change.
    name.valueChanged.Remove(&b, &Watcher::OnChanged);
    name.SetValue("door");
    EXPECT_EQ(a.changes, 2);
    EXPECT_EQ(b.changes, 1);
}

} // namespace
