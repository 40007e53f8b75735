/*
 * Tests CloningFactory with a counting Prototype, to pin down ownership. The factory stores the
 * registered pointers under string keys; getObject returns the stored pointer and cloneObject
 * returns a fresh copy. The factory deletes its prototypes when they are deregistered, when they
 * are replaced and when the factory is destroyed. After every test, the fixture's TearDown checks
 * that no Prototype is left alive, so a leak or a double delete in the factory shows up as a
 * non-zero count. Further tests cover unknown keys, null prototypes, key order, and the copy,
 * assignment and move operations.
 */
#include "ov/factory/CloningFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace ov {
namespace cloningtest {

// A prototype that counts its living instances, so that the tests see what the factory deletes.
class Prototype {
public:
    explicit Prototype(int value) : _value(value) { ++living; }
    Prototype(const Prototype& other) : _value(other._value) { ++living; }
    Prototype& operator=(const Prototype&) = delete;
    ~Prototype() { --living; }

    // Returns a new heap copy, which raises the living count by one, just as the constructor does.
    Prototype* clone() const { return new Prototype(*this); }
    int value() const { return _value; }

    // Constructions minus destructions over the whole test run; it must be back to zero when each
    // test ends.
    static int living;

private:
    int _value;
};

int Prototype::living = 0;

using Factory = CloningFactory<Prototype*>;

class CloningFactoryTest : public ::testing::Test {
protected:
    // A negative count means a double delete, and a positive count means a leak.
    void TearDown() override { EXPECT_EQ(Prototype::living, 0) << "the factory leaked or lost prototypes"; }
};

TEST_F(CloningFactoryTest, ClonesItsPrototypes) {
    Factory factory("Function::Element");
    EXPECT_EQ(factory.name(), "Function::Element");
    Prototype* prototype = new Prototype(7);
    factory.registerObject("seven", prototype);
    EXPECT_TRUE(factory.hasObject("seven"));
    EXPECT_EQ(factory.getObject("seven"), prototype);
    const std::unique_ptr<Prototype> clone(factory.cloneObject("seven"));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), prototype);
    EXPECT_EQ(clone->value(), 7);
}

TEST_F(CloningFactoryTest, ThrowsTheCloningErrorForUnknownKeys) {
    Factory factory("Function::Element");
    factory.registerObject("x", new Prototype(1));
    // The keys differ by case, by another letter or by a leading space, or are empty; each one
    // throws a cloning error that quotes the key and names the templated cloneObject as its
    // location.
    for (const std::string key : {"X", "y", " x", ""}) {
        test::expectOvErrorAt(
            [&] { factory.cloneObject(key); },
            "[cloning error] Function::Element object by name <" + key + "> not registered",
            "ov/factory/CloningFactory::ov::CloningFactory<ov::cloningtest::Prototype*>::cloneObject");
        EXPECT_FALSE(factory.hasObject(key));
        EXPECT_EQ(factory.getObject(key), nullptr);
    }
}

TEST_F(CloningFactoryTest, GivesNullForNullPrototypes) {
    Factory factory("F");
    // A null prototype still creates the key: hasObject reports true, and cloneObject returns null
    // rather than throwing.
    factory.registerObject("none", nullptr);
    EXPECT_TRUE(factory.hasObject("none"));
    EXPECT_EQ(factory.getObject("none"), nullptr);
    EXPECT_EQ(factory.cloneObject("none"), nullptr);
}

TEST_F(CloningFactoryTest, OwnsAndDeletesItsPrototypes) {
    {
        Factory factory("F");
        factory.registerObject("a", new Prototype(1));
        factory.registerObject("b", new Prototype(2));
        EXPECT_EQ(Prototype::living, 2);
        factory.deregisterObject("a");
        // Deregistering a key that was never registered does nothing, so the count drops only from
        // 2 to 1.
        factory.deregisterObject("missing");
        EXPECT_EQ(Prototype::living, 1);
        EXPECT_FALSE(factory.hasObject("a"));

        // Registering under a taken key replaces and deletes the old prototype, not the one given again.
        factory.registerObject("b", new Prototype(3));
        EXPECT_EQ(Prototype::living, 1);
        Prototype* same = factory.getObject("b");
        // Registering the pointer the factory already holds must not delete it, or getObject("b")
        // would dangle; the count stays at 1 and the value at 3.
        factory.registerObject("b", same);
        EXPECT_EQ(Prototype::living, 1);
        EXPECT_EQ(factory.getObject("b")->value(), 3);
    }
    EXPECT_EQ(Prototype::living, 0);
}

TEST_F(CloningFactoryTest, ListsEveryKeyOnceInOrder) {
    Factory factory("F");
    EXPECT_TRUE(factory.available().empty());
    // The second "sin" replaces and deletes the first one, so four keys remain. They are sorted by
    // byte value: "+" first, then the uppercase "Sin", then "and" and "sin".
    for (const char* key : {"sin", "Sin", "+", "and", "sin"}) factory.registerObject(key, new Prototype(0));
    EXPECT_EQ(factory.available(), (std::vector<std::string>{"+", "Sin", "and", "sin"}));
    const Factory& readOnly = factory;
    EXPECT_EQ(readOnly.objects().size(), 4u);
}

TEST_F(CloningFactoryTest, CopiesOwnTheirOwnPrototypes) {
    Factory original("F");
    original.registerObject("a", new Prototype(1));
    original.registerObject("none", nullptr);
    {
        // The copy clones every non-null prototype, so the count rises from 1 to 2, and it keeps
        // the null entry as a key.
        Factory copy(original);
        EXPECT_EQ(Prototype::living, 2);
        EXPECT_NE(copy.getObject("a"), original.getObject("a"));
        EXPECT_EQ(copy.getObject("a")->value(), 1);
        EXPECT_TRUE(copy.hasObject("none"));

        Factory assigned("G");
        assigned.registerObject("b", new Prototype(2));
        // Assignment deletes the target's own prototype "b" and takes the source's name and a
        // clone of "a": the count goes 3, then 2, then 3.
        assigned = original;
        EXPECT_EQ(assigned.name(), "F");
        EXPECT_FALSE(assigned.hasObject("b"));
        EXPECT_EQ(Prototype::living, 3);
        // Self-assignment must keep the prototypes alive; the moved-to factory below still finds
        // "a" with value 1.
        assigned = assigned;

        // Moving transfers the prototypes without cloning them, so the count stays at 3.
        Factory moved(std::move(assigned));
        EXPECT_EQ(moved.getObject("a")->value(), 1);
        EXPECT_EQ(Prototype::living, 3);
    }
    // Leaving the scope destroys copy and moved, one prototype each, while the moved-from assigned
    // frees nothing; 3 minus 2 leaves only original's prototype.
    EXPECT_EQ(Prototype::living, 1);
}

}  // namespace cloningtest
}  // namespace ov
