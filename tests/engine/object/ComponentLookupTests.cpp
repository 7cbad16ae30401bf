/*
 * Tests finding components by class, base class or interface, and whether an object counts as
 * active under its parents. The lookup types are built so that a base or interface doesn't sit at
 * the start of the object, which makes a lookup return a wrong pointer if it skips the adjustment.
 * Lookups are repeated, or made on several objects of one class, because answers are remembered in
 * a table. The last test switches flags and parents and checks the result after each change.
 */
#include <gtest/gtest.h>

#include "engine/object/Component.h"
#include "engine/object/GameObject.h"
#include "tests/support/WorldFixture.h"

namespace nh::test {
namespace {

// Not a component itself, so it can only be reached by casting across from a component that
// implements it.
class Noisy {
public:
    virtual ~Noisy() = default;
    virtual int Loudness() const = 0;
};

class Quiet {
public:
    virtual ~Quiet() = default;
    int hush = 3;
};

class Shared : public Component {
public:
    int shared = 11;
};

class Base : public Component {
public:
    int base = 1;
};

// The interfaces come after the component base, so the casts move the pointer.
class Derived : public Base, public Quiet, public Noisy {
public:
    int Loudness() const override { return 7; }
};

class Other : public Component, public Noisy {
public:
    int Loudness() const override { return 2; }
};

// A virtual base reached through two paths.
class Left : public virtual Shared {};
// Inheriting virtually here and in Left gives Diamond a single Shared. Where it lies is found
// through the object at run time, so a plain static_cast can't go down from it.
class Right : public virtual Shared {};
class Diamond : public Left, public Right {};

using ComponentLookup = WorldFixture;

TEST_F(ComponentLookup, FindsAComponentByItsClassABaseOrAnInterfaceItImplements) {
    GameObject& go = Make();
    // Added before Derived: both are Noisy, and the single lookup must return the one added first,
    // whose loudness is 2 and not 7.
    Other& other = go.AddComponent<Other>();
    Derived& derived = go.AddComponent<Derived>();
    // Asked twice: the first answer comes from the cast, the second from the table it filled.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(go.GetComponent<Derived>(), &derived);
        EXPECT_EQ(go.GetComponent<Base>(), &derived);
        ASSERT_NE(go.GetComponent<Quiet>(), nullptr);
        // The cast shifts the pointer to the Quiet part, so this fails if the lookup returns the
        // unshifted component address.
        EXPECT_EQ(go.GetComponent<Quiet>(), static_cast<Quiet*>(&derived));
        EXPECT_EQ(go.GetComponent<Quiet>()->hush, 3);
        EXPECT_EQ(go.GetComponent<Noisy>(), static_cast<Noisy*>(&other));
        EXPECT_EQ(go.GetComponent<Noisy>()->Loudness(), 2);
        // A miss must stay a miss on the second pass too.
        EXPECT_EQ(go.GetComponent<Diamond>(), nullptr);
        EXPECT_EQ(go.GetComponents<Noisy>().size(), 2u);
        EXPECT_EQ(go.GetComponent<Transform>(), &go.transform());
    }
}

TEST_F(ComponentLookup, ReachesAVirtualBaseOfEveryObjectOfAClass) {
    GameObject& a = Make("a");
    GameObject& b = Make("b");
    Diamond& first = a.AddComponent<Diamond>();
    Diamond& second = b.AddComponent<Diamond>();
    // Set apart from the initial 11, so that a lookup on b that reached the first object's data
    // would show.
    second.shared = 12;
    EXPECT_EQ(a.GetComponent<Shared>(), static_cast<Shared*>(&first));
    EXPECT_EQ(b.GetComponent<Shared>(), static_cast<Shared*>(&second));
    EXPECT_EQ(b.GetComponent<Shared>()->shared, 12);
    EXPECT_EQ(b.GetComponent<Left>(), static_cast<Left*>(&second));
}

TEST_F(ComponentLookup, ActiveInHierarchyFollowsEveryFlagAndParentChange) {
    GameObject& root = Make("root");
    GameObject& mid = Make("mid", &root.transform());
    GameObject& leaf = Make("leaf", &mid.transform());
    GameObject& elsewhere = Make("elsewhere");
    EXPECT_TRUE(leaf.activeInHierarchy());
    root.SetActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    EXPECT_FALSE(mid.activeInHierarchy());
    // The leaf's own flag was never switched off, so moving it under an active parent is enough to
    // bring it back.
    leaf.transform().SetParent(&elsewhere.transform());
    EXPECT_TRUE(leaf.activeInHierarchy());
    elsewhere.SetActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    // Without a parent only its own flag counts.
    leaf.transform().SetParent(nullptr);
    EXPECT_TRUE(leaf.activeInHierarchy());
    root.SetActive(true);
    EXPECT_TRUE(mid.activeInHierarchy());
    mid.SetActive(false);
    // Switching off a child has no effect on its parent.
    EXPECT_TRUE(root.activeInHierarchy());
    EXPECT_FALSE(mid.activeInHierarchy());
}

} // namespace
} // namespace nh::test
