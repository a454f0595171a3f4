// The animation player's thread and the box's painting side by side.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>

#include "imaging/raster.h"
#include "support/call_counter.h"
#include "window/animation_player.h"

namespace {

constexpr std::uint32_t first = 0x112233;
constexpr std::uint32_t second = 0x445566;

// Long enough for any loaded machine: reaching it means a thread is stuck.
constexpr std::chrono::seconds patience{30};

// Two frames of one pixel whose second takes as long to get ready as the
// test wants: it is ready once release() is called.
class SlowFrames final : public AnimationFrames {
public:
    SlowFrames() : canvas_(*Raster::create(1, 1)) { canvas_.fill(first); }

    std::size_t frameCount() const override { return 2; }
    const RowSource& shown() const override { return rows_; }
    std::chrono::milliseconds shownFor() const override { return std::chrono::milliseconds(1); }
    bool prepareNext() override {
        std::unique_lock<std::mutex> lock(lock_);
        preparing_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        return true;
    }
    void showPrepared() override { canvas_.fill(second); }

    bool waitUntilPreparing() {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, patience, [this] { return preparing_; });
    }
    void release() {
        const std::lock_guard<std::mutex> lock(lock_);
        released_ = true;
        changed_.notify_all();
    }

private:
    Raster canvas_;
    RasterRows rows_{canvas_};
    std::mutex lock_;
    std::condition_variable changed_;
    bool preparing_ = false;  // guarded by lock_
    bool released_ = false;   // guarded by lock_
};

TEST(AnimationPlayer, PaintsTheFrameShownWhileTheNextOneIsGotReady) {
    auto owned = std::make_unique<SlowFrames>();
    SlowFrames& frames = *owned;
    CallCounter drawn;
    const auto player = AnimationPlayer::create(std::move(owned), drawn.callback());
    ASSERT_TRUE(player);
    Raster target = *Raster::create(1, 1);
    player->start();
    ASSERT_TRUE(frames.waitUntilPreparing());

    // A paint that had to wait for the frame being got ready would wait
    // until release().
    auto paint = std::async(std::launch::async,
                            [&] { player->drawShown(target, 0, 0, 1, 1, StretchQuality::Nearest); });
    const bool painted = paint.wait_for(patience) == std::future_status::ready;
    frames.release();
    paint.get();
    EXPECT_TRUE(painted);
    EXPECT_EQ(target.pixel(0, 0), first);

    ASSERT_TRUE(drawn.waitForAtLeast(1, patience));
    player->drawShown(target, 0, 0, 1, 1, StretchQuality::Nearest);
    EXPECT_EQ(target.pixel(0, 0), second);
    player->stop();
}

}  // namespace
