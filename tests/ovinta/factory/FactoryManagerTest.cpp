/*
 * Tests FactoryManager. instance() returns one manager for the whole process, even when reached
 * from several threads at once, and that manager holds the TNorm, SNorm and Hedge factories. A
 * manager built locally is separate from the shared one and owns its factories. A setter deletes
 * the factory it replaces, accepts null and leaves alone a factory that is passed in again; the
 * destructor deletes the factory still held. CountedTNormFactory counts its destructions through
 * an int owned by the caller, so each delete can be seen.
 */
#include "ov/factory/FactoryManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ov/factory/HedgeFactory.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/hedge/Hedge.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"

namespace ov {
namespace {

// Counts its destructions, so that the tests see which factory the manager deletes.
class CountedTNormFactory : public TNormFactory {
public:
    // Holds a reference, so the counter must outlive every instance.
    explicit CountedTNormFactory(int& destroyed) : _destroyed(destroyed) {}
    ~CountedTNormFactory() override { ++_destroyed; }

private:
    int& _destroyed;
};

TEST(FactoryManager, IsOneForTheWholeProcess) {
    std::vector<FactoryManager*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Each thread writes only its own slot, and all threads are joined before the slots are
        // read.
        threads.emplace_back([&seen, i] { seen[i] = FactoryManager::instance(); });
    }
    for (std::thread& thread : threads) thread.join();
    for (FactoryManager* manager : seen) EXPECT_EQ(manager, FactoryManager::instance());
}

TEST(FactoryManager, HoldsTheFactoriesOfTheNormsAndHedges) {
    const FactoryManager* manager = FactoryManager::instance();
    ASSERT_NE(manager->tnorm(), nullptr);
    ASSERT_NE(manager->snorm(), nullptr);
    ASSERT_NE(manager->hedge(), nullptr);
    EXPECT_EQ(manager->tnorm()->name(), "TNorm");
    EXPECT_EQ(manager->snorm()->name(), "SNorm");
    EXPECT_EQ(manager->hedge()->name(), "Hedge");
    const std::unique_ptr<TNorm> minimum(manager->tnorm()->constructObject("Minimum"));
    EXPECT_EQ(minimum->className(), "Minimum");
    const std::unique_ptr<Hedge> very(manager->hedge()->constructObject("very"));
    EXPECT_EQ(very->name(), "very");
}

TEST(FactoryManager, DeletesTheFactoryItReplaces) {
    int destroyed = 0;
    {
        FactoryManager manager;
        auto* first = new CountedTNormFactory(destroyed);
        manager.setTnorm(first);
        EXPECT_EQ(manager.tnorm(), first);
        // Replacing the first factory deletes it, so the count becomes 1.
        manager.setTnorm(new CountedTNormFactory(destroyed));
        EXPECT_EQ(destroyed, 1);
        // Setting null deletes the second factory and leaves the manager empty.
        manager.setTnorm(nullptr);
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(manager.tnorm(), nullptr);
        // This one is left held, for the manager's destructor to delete, which brings the count to
        // 3.
        manager.setTnorm(new CountedTNormFactory(destroyed));
    }
    EXPECT_EQ(destroyed, 3);
}

// Regression: handing the manager the factory it already holds must not delete it under the caller's feet.
TEST(FactoryManager, KeepsTheFactoryItIsGivenAgain) {
    int destroyed = 0;
    FactoryManager manager;
    auto* held = new CountedTNormFactory(destroyed);
    manager.setTnorm(held);
    manager.setTnorm(held);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(manager.tnorm(), held);
    EXPECT_EQ(manager.tnorm()->name(), "TNorm");

    SNormFactory* snorm = manager.snorm();
    // The held SNorm and Hedge factories are passed back in and must stay usable. Their counts
    // include the empty key: 9 sums plus one, and 6 hedges plus one.
    manager.setSnorm(snorm);
    HedgeFactory* hedge = manager.hedge();
    manager.setHedge(hedge);
    EXPECT_EQ(manager.snorm()->available().size(), 10u);
    EXPECT_EQ(manager.hedge()->available().size(), 7u);
}

TEST(FactoryManager, ChangesToAFactoryAreSeenThroughTheManager) {
    FactoryManager manager;
    // The local manager has its own factories, so removing Maximum here leaves the shared
    // instance's SNorm factory intact.
    manager.snorm()->deregisterConstructor("Maximum");
    EXPECT_FALSE(manager.snorm()->hasConstructor("Maximum"));
    EXPECT_TRUE(FactoryManager::instance()->snorm()->hasConstructor("Maximum"));
}

}  // namespace
}  // namespace ov
